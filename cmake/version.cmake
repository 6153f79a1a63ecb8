# What tells one build from another, from fixwatch_version:
# - fixwatch_commit: the abbreviated commit when built from a git checkout,
#   else empty (a source archive);
# - fixwatch_version_line: what --version says after the program's name,
#   "1.1.0~dev (41f0107)", or "1.1.0" from a source archive;
# - fixwatch_package_version: the version of the Debian package, the Windows
#   installer and the zip: "1.1.0~dev+git41f0107" in development (Debian
#   sorts it before the release), "1.1.0" for the release;
# - fixwatch_version_date: the release's date in NEWS.md, or for a version in
#   development the date of its commit, for the manual pages.
find_package(Git QUIET)
set(fixwatch_commit "")
if(GIT_FOUND AND EXISTS ${PROJECT_SOURCE_DIR}/.git)
  execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --short HEAD
                  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                  OUTPUT_VARIABLE fixwatch_commit OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%cs
                  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                  OUTPUT_VARIABLE fixwatch_commit_date OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  # A new commit configures again, so that the version names it. The branch's
  # reference may be packed; HEAD names the branch.
  execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --git-path HEAD --symbolic-full-name HEAD
                  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                  OUTPUT_VARIABLE git_head OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  string(REPLACE "\n" ";" git_head "${git_head}")
  list(GET git_head 0 head_file)
  set(watched ${head_file})
  list(LENGTH git_head parts)
  if(parts GREATER 1)
    list(GET git_head 1 branch)
    execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --git-path ${branch} --git-path packed-refs
                    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                    OUTPUT_VARIABLE references OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    string(REPLACE "\n" ";" references "${references}")
    list(APPEND watched ${references})
  endif()
  foreach(file IN LISTS watched)
    get_filename_component(file ${file} ABSOLUTE BASE_DIR ${PROJECT_SOURCE_DIR})
    if(EXISTS ${file})
      set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
    endif()
  endforeach()
endif()

set(fixwatch_version_line ${fixwatch_version})
set(fixwatch_package_version ${fixwatch_version})
if(fixwatch_commit)
  set(fixwatch_version_line "${fixwatch_version} (${fixwatch_commit})")
endif()
if(fixwatch_commit AND fixwatch_version MATCHES "~dev$")
  set(fixwatch_package_version "${fixwatch_version}+git${fixwatch_commit}")
endif()

file(STRINGS ${PROJECT_SOURCE_DIR}/NEWS.md release_heading ENCODING UTF-8
     REGEX "^## ${fixwatch_version} ")
if(release_heading MATCHES " ([0-9]+-[0-9]+-[0-9]+)$")
  set(fixwatch_version_date ${CMAKE_MATCH_1})
elseif(fixwatch_commit_date)
  set(fixwatch_version_date ${fixwatch_commit_date})
else()
  set(fixwatch_version_date unreleased)
endif()
