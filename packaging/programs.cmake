# What korvan-world's package installs: the programs, veq's manual page and
# completion (written by veq-docs from veq's table), the manual pages of the
# other programs, the desktop entry with its icon, and the guides. Included
# by packaging/CMakeLists.txt, except in the library-only build.
# korvan-turns, the demo's game program, joins when demo/ builds it.
foreach(program veq demo-world korvan-world korvan-turns)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()

# veq's manual page and completion, written by veq-docs from veq's table.
add_library(veq_docs STATIC roff.cc veq_completion.cc veq_man_page.cc)
target_include_directories(veq_docs PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(veq_docs PUBLIC veq_command)
add_executable(veq-docs veq_docs_main.cc)
target_link_libraries(veq-docs PRIVATE veq_docs)

set(man_dir ${CMAKE_CURRENT_BINARY_DIR}/man1)
set(completion ${CMAKE_CURRENT_BINARY_DIR}/completions/veq)
add_custom_command(
  OUTPUT ${man_dir}/veq.1
  COMMAND ${CMAKE_COMMAND} -E make_directory ${man_dir}
  COMMAND veq-docs man ${CMAKE_CURRENT_SOURCE_DIR}/veq.1.in ${man_dir}/veq.1
  DEPENDS veq-docs ${CMAKE_CURRENT_SOURCE_DIR}/veq.1.in
  COMMENT "Writing veq's manual page from its operation table" VERBATIM)
add_custom_command(
  OUTPUT ${completion}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/completions
  COMMAND veq-docs completion ${completion}
  DEPENDS veq-docs
  COMMENT "Writing veq's bash completion from its operation table" VERBATIM)

# Manual pages go compressed, as Debian wants them.
set(man_pages veq)
foreach(page demo-world korvan-world korvan-turns)
  if(TARGET ${page})
    configure_file(${page}.1.in ${man_dir}/${page}.1 @ONLY)
    list(APPEND man_pages ${page})
  endif()
endforeach()
set(man_gz)
foreach(page ${man_pages})
  add_custom_command(
    OUTPUT ${man_dir}/${page}.1.gz
    COMMAND gzip -9nkf ${man_dir}/${page}.1
    DEPENDS ${man_dir}/${page}.1 VERBATIM)
  list(APPEND man_gz ${man_dir}/${page}.1.gz)
endforeach()
add_custom_target(veq_man_pages ALL DEPENDS ${man_gz} ${completion})
install(FILES ${man_gz} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${completion}
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/bash-completion/completions)

# The window's desktop entry and its icon: the player's tile, in the sizes
# of the hicolor theme.
if(TARGET korvan-world AND TARGET veq_demo)
  add_executable(make-icon make_icon_main.cc icon_image.cc)
  target_include_directories(make-icon PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(make-icon PRIVATE veq_demo Qt6::Gui)
  set(icon_tile ${PROJECT_SOURCE_DIR}/demo/tiles/I.txt)
  set(icon_dir ${CMAKE_CURRENT_BINARY_DIR}/icons)
  set(icon_sizes 16 24 32 48 64 128 256)
  set(icons)
  foreach(size ${icon_sizes})
    list(APPEND icons ${icon_dir}/${size}x${size}/apps/korvan-world.png)
  endforeach()
  add_custom_command(
    OUTPUT ${icons}
    COMMAND make-icon ${icon_tile} ${icon_dir} korvan-world ${icon_sizes}
    DEPENDS make-icon ${icon_tile}
    COMMENT "Drawing the icon from the demo's pixel art" VERBATIM)
  add_custom_target(korvan_icons ALL DEPENDS ${icons})
  install(DIRECTORY ${icon_dir}/
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor)
  install(FILES korvan-world.desktop
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications)
endif()

install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/docs/demo.md
              ${PROJECT_SOURCE_DIR}/docs/screenshot.png
              ${PROJECT_SOURCE_DIR}/docs/together-ann.png
              ${PROJECT_SOURCE_DIR}/docs/together-bob.png
              ${PROJECT_SOURCE_DIR}/docs/shared-disk.md
              ${PROJECT_SOURCE_DIR}/docs/install.md
              ${PROJECT_SOURCE_DIR}/docs/veq.md
        DESTINATION ${KORVAN_DOC_DIR})
