# Shell completion for the companion programs.
#
# bash: one script for both, installed under each program's name in
# bash-completion's folder, which loads it when the program is first
# completed. Its folder is taken relative to bash-completion's own prefix,
# so that it lands under ours: /usr in the package, ~/.local/share, which
# bash-completion reads for the user, under ~/.local.
find_package(PkgConfig)
set(bash_completion_dir share/bash-completion/completions)
if(PKG_CONFIG_FOUND)
  pkg_get_variable(bash_completion_prefix bash-completion prefix)
  pkg_get_variable(bash_completion_folder bash-completion completionsdir)
  if(bash_completion_prefix AND bash_completion_folder MATCHES "^${bash_completion_prefix}/(.+)$")
    set(bash_completion_dir ${CMAKE_MATCH_1})
  endif()
endif()
set(PCTUNE_BASH_COMPLETION_DIR ${bash_completion_dir}
    CACHE STRING "Where bash completion is installed, under the prefix unless absolute")
foreach(program pctune-play pctune-import)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/completion/pctune.bash DESTINATION ${PCTUNE_BASH_COMPLETION_DIR}
          RENAME ${program})
endforeach()

# zsh: Debian's zsh reads its packages' completions from
# /usr/share/zsh/vendor-completions, and anyone's from
# share/zsh/site-functions under /usr/local. Chosen when installing, since
# the package installs the same build under /usr.
install(CODE "
  set(zsh_dir share/zsh/site-functions)
  if(CMAKE_INSTALL_PREFIX STREQUAL /usr)
    set(zsh_dir share/zsh/vendor-completions)
  endif()
  file(INSTALL ${PROJECT_SOURCE_DIR}/packaging/completion/_pctune-play
               ${PROJECT_SOURCE_DIR}/packaging/completion/_pctune-import
       DESTINATION \${CMAKE_INSTALL_PREFIX}/\${zsh_dir})")
