# The game folders depend downwards only. Each folder's library may link, and
# see the headers of, only the folders below it:
#
#   engine <- state <- ads <- play <- ballrun, missions, menus
#             state <- vehicle, effects;   missions -> vehicle
#
# Configuring writes one manifest per game library (its links, include
# directories and folder) and the test "layering" checks them with
# cmake/check_layering.cmake, together with every #include line in the folder.
# The executables, tools, tests and benchmarks sit above all of it.

set(SK_LAYERS state ads play vehicle effects ballrun missions menus)
set(SK_LAYER_BELOW_state "")
set(SK_LAYER_BELOW_ads state)
set(SK_LAYER_BELOW_play ads)
set(SK_LAYER_BELOW_vehicle state)
set(SK_LAYER_BELOW_effects state)
set(SK_LAYER_BELOW_ballrun play)
set(SK_LAYER_BELOW_missions play vehicle)
set(SK_LAYER_BELOW_menus play)

function(sk_write_layering_manifests out_dir)
  set(rules "")
  foreach(layer IN LISTS SK_LAYERS)
    string(APPEND rules "set(BELOW_${layer} \"${SK_LAYER_BELOW_${layer}}\")\n")
  endforeach()
  file(WRITE "${out_dir}/../layering_rules.cmake" "set(LAYERS \"${SK_LAYERS}\")\n${rules}")
  foreach(layer IN LISTS SK_LAYERS)
    set(target sk_${layer})
    if(NOT TARGET ${target})
      continue()  # a folder without code yet
    endif()
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
      set(links "$<TARGET_PROPERTY:${target},INTERFACE_LINK_LIBRARIES>")
      set(includes "$<TARGET_PROPERTY:${target},INTERFACE_INCLUDE_DIRECTORIES>")
    else()
      set(links "$<TARGET_PROPERTY:${target},LINK_LIBRARIES>;$<TARGET_PROPERTY:${target},INTERFACE_LINK_LIBRARIES>")
      set(includes "$<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>")
    endif()
    get_target_property(dir ${target} SOURCE_DIR)
    file(GENERATE OUTPUT "${out_dir}/${target}.cmake" CONTENT
"set(T_NAME ${target})
set(T_LAYER ${layer})
set(T_DIR \"${dir}\")
set(T_LINKS \"${links}\")
set(T_INCLUDES \"${includes}\")
")
  endforeach()
endfunction()
