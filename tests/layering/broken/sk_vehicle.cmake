# The vehicle reaching into level play through a link only.
set(T_NAME sk_vehicle)
set(T_LAYER vehicle)
set(T_DIR "${SOURCE_ROOT}/tests/layering/broken/vehicle")
set(T_LINKS "sk_engine;$<LINK_ONLY:sk_play>")
set(T_INCLUDES "${SOURCE_ROOT}/state/include")
