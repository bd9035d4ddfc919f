# Built-in resources: the shipped tree assets/resources plus what the build generates
# (encrypted tables, the asset index) under the build folder. The engine searches the
# generated folder first.
set(TORVESSA_GENERATED_RESOURCES ${CMAKE_BINARY_DIR}/resources)
file(MAKE_DIRECTORY ${TORVESSA_GENERATED_RESOURCES})

# Generated resource files; tools append to this list before the index is written.
set(TORVESSA_GENERATED_RESOURCE_FILES "")
include(${CMAKE_CURRENT_SOURCE_DIR}/tools/Tools.cmake OPTIONAL)

# The asset index is rewritten on every build so that added or removed assets are listed.
add_custom_target(torvessa_resources ALL
  COMMAND ${CMAKE_COMMAND}
    -DSOURCE_ROOT=${CMAKE_CURRENT_SOURCE_DIR}/assets/resources
    -DGENERATED_ROOT=${TORVESSA_GENERATED_RESOURCES}
    -P ${CMAKE_CURRENT_SOURCE_DIR}/tools/write_asset_index.cmake
  DEPENDS ${TORVESSA_GENERATED_RESOURCE_FILES}
  COMMENT "Writing the asset index"
  VERBATIM)

# The asset-bundle folder of the same resources, for the loader's bundle source: one bundle per
# asset and the manifest "Android" with their dependencies. Rewritten after the index.
add_executable(pack_bundles ${CMAKE_CURRENT_SOURCE_DIR}/tools/pack_bundles.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/platform/engine/json.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/platform/engine/bundle_format.cpp)
target_include_directories(pack_bundles PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(pack_bundles PRIVATE nlohmann_json::nlohmann_json)
set(TORVESSA_BUNDLES ${CMAKE_BINARY_DIR}/bundles)
add_custom_target(torvessa_bundles ALL
  COMMAND pack_bundles ${TORVESSA_BUNDLES} Android ${TORVESSA_GENERATED_RESOURCES}
    ${CMAKE_CURRENT_SOURCE_DIR}/assets/resources
  COMMENT "Writing the asset bundles"
  VERBATIM)
add_dependencies(torvessa_bundles torvessa_resources pack_bundles)
