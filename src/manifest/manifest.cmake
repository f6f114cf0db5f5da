# Build steps of the application manifest, included by src/CMakeLists.txt after torvi_shell exists.
set(desktop_icons_dir ${PROJECT_SOURCE_DIR}/panels/morvane/desktop-icons)

# The default window icon: the first image of icon.ico as constant RGBA data.
set(window_icon_cpp ${CMAKE_CURRENT_BINARY_DIR}/default_window_icon.cpp)
add_custom_command(
  OUTPUT ${window_icon_cpp}
  COMMAND ${CMAKE_COMMAND} -DICO=${desktop_icons_dir}/icon.ico -DOUT=${window_icon_cpp}
          -P ${CMAKE_CURRENT_LIST_DIR}/window_icon_from_ico.cmake
  DEPENDS ${desktop_icons_dir}/icon.ico ${CMAKE_CURRENT_LIST_DIR}/window_icon_from_ico.cmake
  COMMENT "Taking the default window icon from icon.ico"
  VERBATIM)
target_sources(torvi_shell PRIVATE ${window_icon_cpp})

set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/manifest_config.cpp PROPERTIES
  COMPILE_DEFINITIONS "TORVI_DESKTOP_ICONS_DIR=\"${desktop_icons_dir}\"")
