# The three records of releases name the same versions with the same dates,
# newest first: NEWS.md, the Debian changelog and the AppStream metainfo. A
# release's version is the newest of them; a version in development (1.1.0~dev)
# heads NEWS.md as "1.1.0 (unreleased)", above releases older than it.
# cmake -DSOURCE_DIR=<tree> -DVERSION=<fixwatch_version> -P release_records.cmake

file(STRINGS ${SOURCE_DIR}/NEWS.md news_headings ENCODING UTF-8 REGEX "^## [0-9]")
set(news)
set(unreleased)
foreach(heading IN LISTS news_headings)
  if(heading MATCHES "^## ([0-9.]+) \\(unreleased\\)$")
    list(APPEND unreleased ${CMAKE_MATCH_1})
    continue()
  endif()
  string(REGEX REPLACE "^## ([0-9.]+) .* ([0-9-]+)$" "\\1 \\2" release "${heading}")
  list(APPEND news "${release}")
endforeach()

set(month_numbers Jan 01 Feb 02 Mar 03 Apr 04 May 05 Jun 06 Jul 07 Aug 08 Sep 09 Oct 10 Nov 11
                  Dec 12)
file(STRINGS ${SOURCE_DIR}/packaging/changelog changelog_lines REGEX "^fixwatch \\(|^ -- ")
set(changelog)
foreach(line IN LISTS changelog_lines)
  if(line MATCHES "^fixwatch \\(([^)]+)\\)")
    set(version ${CMAKE_MATCH_1})
  elseif(line MATCHES ", ([0-9][0-9]) ([A-Z][a-z][a-z]) ([0-9]+) ")
    list(FIND month_numbers ${CMAKE_MATCH_2} month_at)
    math(EXPR number_at "${month_at} + 1")
    list(GET month_numbers ${number_at} month)
    list(APPEND changelog "${version} ${CMAKE_MATCH_3}-${month}-${CMAKE_MATCH_1}")
  endif()
endforeach()

file(STRINGS ${SOURCE_DIR}/packaging/fixwatch.metainfo.xml release_lines REGEX "<release ")
set(metainfo)
foreach(line IN LISTS release_lines)
  string(REGEX REPLACE ".*version=\"([^\"]+)\" date=\"([^\"]+)\".*" "\\1 \\2" release "${line}")
  list(APPEND metainfo "${release}")
endforeach()

message(STATUS "NEWS.md: ${unreleased} (unreleased) ${news}; changelog: ${changelog}; "
               "metainfo: ${metainfo}")
if(NOT news STREQUAL changelog OR NOT news STREQUAL metainfo)
  message(FATAL_ERROR "The releases differ.")
endif()
list(GET news 0 newest)
string(REGEX REPLACE " .*" "" newest "${newest}")
if(VERSION MATCHES "^([0-9.]+)~dev$")
  set(coming ${CMAKE_MATCH_1})
  if(NOT unreleased STREQUAL coming OR NOT newest VERSION_LESS coming)
    message(FATAL_ERROR "NEWS.md does not begin with \"## ${coming} (unreleased)\" above older "
                        "releases.")
  endif()
elseif(unreleased OR NOT newest STREQUAL VERSION)
  message(FATAL_ERROR "The newest release is not ${VERSION}, or a section is unreleased.")
endif()
