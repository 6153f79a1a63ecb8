# The three records of releases name the same versions with the same dates,
# newest first, and the newest is the version being built: NEWS.md, the
# Debian changelog and the AppStream metainfo.
# cmake -DSOURCE_DIR=<tree> -DVERSION=<project version> -P release_records.cmake

file(STRINGS ${SOURCE_DIR}/NEWS.md news_headings ENCODING UTF-8 REGEX "^## [0-9]")
set(news)
foreach(heading IN LISTS news_headings)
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

message(STATUS "NEWS.md: ${news}; changelog: ${changelog}; metainfo: ${metainfo}")
list(GET news 0 newest)
if(NOT news STREQUAL changelog OR NOT news STREQUAL metainfo OR NOT newest MATCHES "^${VERSION} ")
  message(FATAL_ERROR "The releases differ, or the newest is not ${VERSION}.")
endif()
