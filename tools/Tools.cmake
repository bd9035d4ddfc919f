# Build-time tools and the resources they generate. Included by cmake/Resources.cmake before the
# asset index is written; every generated file is appended to TORVESSA_GENERATED_RESOURCE_FILES.

set(TORVESSA_SECRETS_FILE ${CMAKE_CURRENT_SOURCE_DIR}/assets/secrets/dev-secrets.json CACHE FILEPATH
  "Secrets settings file: table keys, battle-report key, channel SDK settings")
file(REAL_PATH ${TORVESSA_SECRETS_FILE} torvessa_secrets BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
if(NOT EXISTS ${torvessa_secrets})
  message(FATAL_ERROR "TORVESSA_SECRETS_FILE does not exist: ${torvessa_secrets}")
endif()

add_executable(encrypt_tables ${CMAKE_CURRENT_LIST_DIR}/encrypt_tables.cpp)
target_include_directories(encrypt_tables PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(encrypt_tables PRIVATE OpenSSL::Crypto nlohmann_json::nlohmann_json)

# The secrets file, read by the client at run time as the text asset "Secrets".
set(torvessa_secrets_asset ${TORVESSA_GENERATED_RESOURCES}/Secrets.json)
add_custom_command(OUTPUT ${torvessa_secrets_asset}
  COMMAND ${CMAKE_COMMAND} -E copy ${torvessa_secrets} ${torvessa_secrets_asset}
  DEPENDS ${torvessa_secrets}
  COMMENT "Copying the secrets settings"
  VERBATIM)
list(APPEND TORVESSA_GENERATED_RESOURCE_FILES ${torvessa_secrets_asset})

# The configuration tables: assets/src/tables/<Table>.json -> Config/<Table>.txt.
file(GLOB torvessa_table_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/assets/src/tables/*.json)
foreach(source IN LISTS torvessa_table_sources)
  get_filename_component(table ${source} NAME_WE)
  set(asset ${TORVESSA_GENERATED_RESOURCES}/Config/${table}.txt)
  add_custom_command(OUTPUT ${asset}
    COMMAND encrypt_tables ${torvessa_secrets} ${source} ${asset}
    DEPENDS ${source} ${torvessa_secrets} encrypt_tables
    COMMENT "Encrypting table ${table}"
    VERBATIM)
  list(APPEND TORVESSA_GENERATED_RESOURCE_FILES ${asset})
endforeach()

# UI packages: assets/src/ui/<Package>/*.json fragments -> UI/<Package>/<Package>_fui.json.
add_executable(pack_ui ${CMAKE_CURRENT_LIST_DIR}/pack_ui.cpp)
target_link_libraries(pack_ui PRIVATE nlohmann_json::nlohmann_json)
file(GLOB torvessa_ui_packages LIST_DIRECTORIES true CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/assets/src/ui/*)
foreach(dir IN LISTS torvessa_ui_packages)
  if(NOT IS_DIRECTORY ${dir})
    continue()
  endif()
  get_filename_component(package ${dir} NAME)
  file(GLOB fragments CONFIGURE_DEPENDS ${dir}/*.json)
  list(SORT fragments)
  set(asset ${TORVESSA_GENERATED_RESOURCES}/UI/${package}/${package}_fui.json)
  add_custom_command(OUTPUT ${asset}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${TORVESSA_GENERATED_RESOURCES}/UI/${package}
    COMMAND pack_ui ${package} ${asset} ${fragments}
    DEPENDS ${fragments} pack_ui
    COMMENT "Packing UI package ${package}"
    VERBATIM)
  list(APPEND TORVESSA_GENERATED_RESOURCE_FILES ${asset})
endforeach()
