# Fails unless PICTURE is a PNG file: it starts with the PNG signature.
file(READ ${PICTURE} signature LIMIT 8 HEX)
if(NOT signature STREQUAL "89504e470d0a1a0a")
  message(FATAL_ERROR "${PICTURE} is no PNG (starts with ${signature})")
endif()
