# Fills the desktop entries in at install time, when the prefix is known, and installs them.
# Set by the install code before: ENTRY_TEMPLATES (pairs of a template list and its folder, as
# "a.in;b.in;folder"), ENTRY_STAGING, ENTRY_BINDIR and ENTRY_DATADIR (relative to the prefix).
#
# An Exec line takes the program quoted, its reserved characters escaped (and every backslash
# doubled again as the file's strings are read); a TryExec line is a plain string.
set(BINDIR "${CMAKE_INSTALL_PREFIX}/${ENTRY_BINDIR}")
set(quoted "${BINDIR}")
string(REPLACE "\\" "\\\\\\\\" quoted "${quoted}")
foreach(reserved "\"" "`" "$")
  string(REPLACE "${reserved}" "\\\\${reserved}" quoted "${quoted}")
endforeach()
string(REPLACE "%" "%%" EXEC_BINDIR "${quoted}")
string(REPLACE "\\" "\\\\" TRYEXEC_BINDIR "${BINDIR}")

foreach(pair IN LISTS ENTRY_TEMPLATES)
  string(REPLACE "|" ";" pair "${pair}")
  list(POP_BACK pair folder)
  file(REMOVE_RECURSE "${ENTRY_STAGING}/${folder}")
  foreach(template IN LISTS pair)
    get_filename_component(name "${template}" NAME_WLE)
    configure_file("${template}" "${ENTRY_STAGING}/${folder}/${name}" @ONLY)
  endforeach()
  file(GLOB entries "${ENTRY_STAGING}/${folder}/*.desktop")
  file(INSTALL ${entries} DESTINATION "${CMAKE_INSTALL_PREFIX}/${ENTRY_DATADIR}/${folder}")
endforeach()
