# The record of a library's bytes, LIBRARY.sha256 beside it ("HEX  NAME", as sha256sum writes
# it), which the program checks before it loads the library (dataentry/util/dynlib.h). Written
# after each link of the library, and again after `cmake --install` has put it in place (an
# install may strip it: the record is that of the installed bytes).
#   cmake -DTREMEX_DIGEST_OF=path/to/libtremcalc.so -P scripts/record-digest.cmake
if(NOT DEFINED TREMEX_DIGEST_OF)
  message(FATAL_ERROR "record-digest.cmake: TREMEX_DIGEST_OF names no library")
endif()
file(SHA256 "${TREMEX_DIGEST_OF}" tremex_digest)
get_filename_component(tremex_digest_name "${TREMEX_DIGEST_OF}" NAME)
file(WRITE "${TREMEX_DIGEST_OF}.sha256" "${tremex_digest}  ${tremex_digest_name}\n")
