# A level-play library that reaches up and sideways: links the ball-run, sees
# the repository root and the vehicle's headers, and one file includes a
# ball-run header.
set(T_NAME sk_play)
set(T_LAYER play)
set(T_DIR "${SOURCE_ROOT}/tests/layering/broken/play")
set(T_LINKS "sk_engine;sk_state;sk_ads;sk_ballrun")
set(T_INCLUDES "${SOURCE_ROOT};${SOURCE_ROOT}/vehicle/include;${SOURCE_ROOT}/state/include;/usr/include/bullet")
