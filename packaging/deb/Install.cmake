# How the Linux programs install their files, as Debian's own packages have
# them. Both programs use these, so the package holds them alike.

# What installs without naming a component is the saver's: the package
# cosmara-xe. The settings window names its own (`settings`), which becomes
# cosmara-xe-settings, so that a machine with XScreenSaver alone needs no GTK.
set(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME saver)

# Installs the program `target` into `destination` (below the prefix), in the
# component given after it if any. A stripped install also drops the
# compilers' notes in .comment and .note, as dh_strip does: Debian's checker
# asks for that.
function(cosmara_install_program target destination)
  set(component ${CMAKE_INSTALL_DEFAULT_COMPONENT_NAME})
  if(ARGC GREATER 2)
    set(component ${ARGV2})
  endif()
  install(TARGETS ${target} RUNTIME DESTINATION ${destination} COMPONENT ${component})
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment --remove-section=.note
                      \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${destination}/$<TARGET_FILE_NAME:${target}>\"
                      COMMAND_ERROR_IS_FATAL ANY)
    endif()" COMPONENT ${component})
endfunction()

# `source` compressed as Debian wants its documents (best compression, no
# time stamp, so that two builds give the same bytes), made whenever
# `target` is built and installed into `destination` (in the component given
# after it, if any).
function(cosmara_install_compressed target source destination)
  set(component ${CMAKE_INSTALL_DEFAULT_COMPONENT_NAME})
  if(ARGC GREATER 3)
    set(component ${ARGV3})
  endif()
  get_filename_component(name ${source} NAME)
  set(compressed ${CMAKE_CURRENT_BINARY_DIR}/${name}.gz)
  add_custom_command(OUTPUT ${compressed}
    COMMAND gzip -9n -c ${source} > ${compressed}
    DEPENDS ${source} VERBATIM)
  string(MAKE_C_IDENTIFIER "${target}_${name}" made)
  add_custom_target(${made} DEPENDS ${compressed})
  add_dependencies(${target} ${made})
  install(FILES ${compressed} DESTINATION ${destination} COMPONENT ${component})
endfunction()

# The manual page `page` (a file of the current source folder) of the
# program `target`, in section `section` (and the component given after it).
function(cosmara_install_manual_page target page section)
  cosmara_install_compressed(${target} ${CMAKE_CURRENT_SOURCE_DIR}/${page} share/man/man${section} ${ARGN})
endfunction()
