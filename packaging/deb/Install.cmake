# How the Linux programs install their files, as Debian's own packages have
# them. Both programs use these, so the package holds them alike.

# Installs the program `target` into `destination` (below the prefix). A
# stripped install also drops the compilers' notes in .comment and .note, as
# dh_strip does: Debian's checker asks for that.
function(cosmara_install_program target destination)
  install(TARGETS ${target} RUNTIME DESTINATION ${destination})
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment --remove-section=.note
                      \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${destination}/$<TARGET_FILE_NAME:${target}>\"
                      COMMAND_ERROR_IS_FATAL ANY)
    endif()")
endfunction()

# `source` compressed as Debian wants its documents (best compression, no
# time stamp, so that two builds give the same bytes), made whenever
# `target` is built and installed into `destination`.
function(cosmara_install_compressed target source destination)
  get_filename_component(name ${source} NAME)
  set(compressed ${CMAKE_CURRENT_BINARY_DIR}/${name}.gz)
  add_custom_command(OUTPUT ${compressed}
    COMMAND gzip -9n -c ${source} > ${compressed}
    DEPENDS ${source} VERBATIM)
  string(MAKE_C_IDENTIFIER "${target}_${name}" made)
  add_custom_target(${made} DEPENDS ${compressed})
  add_dependencies(${target} ${made})
  install(FILES ${compressed} DESTINATION ${destination})
endfunction()

# The manual page `page` (a file of the current source folder) of the
# program `target`, in section `section`.
function(cosmara_install_manual_page target page section)
  cosmara_install_compressed(${target} ${CMAKE_CURRENT_SOURCE_DIR}/${page} share/man/man${section})
endfunction()
