# Compiles resource files (pictures, sounds) into a program as byte arrays.
#
#   savers_embed_files(OUT ${CMAKE_CURRENT_BINARY_DIR}/oruma_data.cpp HEADER oruma_data.h
#                      DIR ${CMAKE_CURRENT_SOURCE_DIR}/resources
#                      FILES kIcon=images/icon.png kBegin=sounds/begin.wav)
#
# writes OUT at build time (again whenever a file changes), defining for every NAME=FILE
#   const std::span<const std::uint8_t> NAME;
# which HEADER (included by OUT) declares extern. Add OUT to a target's sources.
#
# The same file is the script that writes OUT (cmake -P, with DIR, OUT, HEADER and FILES set).

if(CMAKE_SCRIPT_MODE_FILE)
  string(REPLACE "|" ";" FILES "${FILES}")
  set(body "#include \"${HEADER}\"\n\nnamespace {\n")
  set(spans "")
  foreach(pair IN LISTS FILES)
    string(REPLACE "=" ";" parts "${pair}")
    list(GET parts 0 var)
    list(GET parts 1 file)
    file(READ "${DIR}/${file}" hex HEX)
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
    string(APPEND body "const std::uint8_t ${var}Bytes[] = {${bytes}};\n")
    string(APPEND spans "const std::span<const std::uint8_t> ${var}(${var}Bytes);\n")
  endforeach()
  string(APPEND body "}  // namespace\n\n${spans}")
  file(WRITE "${OUT}.tmp" "${body}")
  file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
  file(REMOVE "${OUT}.tmp")
  return()
endif()

set(SAVERS_EMBED_SCRIPT ${CMAKE_CURRENT_LIST_FILE})

function(savers_embed_files)
  cmake_parse_arguments(E "" "OUT;HEADER;DIR" "FILES" ${ARGN})
  set(inputs)
  foreach(pair IN LISTS E_FILES)
    string(REPLACE "=" ";" parts "${pair}")
    list(GET parts 1 file)
    list(APPEND inputs "${E_DIR}/${file}")
  endforeach()
  # A list cannot cross the command line whole: its items travel joined by "|".
  string(REPLACE ";" "|" files "${E_FILES}")
  get_filename_component(name ${E_OUT} NAME)
  add_custom_command(OUTPUT ${E_OUT}
    COMMAND ${CMAKE_COMMAND} -DDIR=${E_DIR} -DOUT=${E_OUT} -DHEADER=${E_HEADER} "-DFILES=${files}"
            -P ${SAVERS_EMBED_SCRIPT}
    DEPENDS ${inputs} ${SAVERS_EMBED_SCRIPT}
    COMMENT "Embedding the resource files of ${name}"
    VERBATIM)
endfunction()
