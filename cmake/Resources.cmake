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
