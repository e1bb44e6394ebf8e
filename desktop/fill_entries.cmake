# Fills the desktop entries in at install time, when the prefix is known, and installs them.
# Set by the install code before: ENTRY_TEMPLATES (pairs of a template list and its folder, as
# "a.in;b.in;folder"), ENTRY_STAGING, ENTRY_BINDIR and ENTRY_DATADIR (relative to the prefix).
#
# An Exec line takes the program quoted, its reserved characters escaped (and every backslash
# doubled again as the file's strings are read); a TryExec line is a plain string.
#
# With SAVERS_ENGINE_LINKS set in the environment (a folder, as the package sets
# /usr/libexec/xscreensaver), the savers also get links in that folder, and their screen-saver
# entries start them through the links: the MATE screen saver runs nothing else.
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
  set(engine "$ENV{SAVERS_ENGINE_LINKS}")
  if(folder STREQUAL "applications/screensavers" AND engine)
    foreach(entry IN LISTS entries)
      get_filename_component(link "${entry}" NAME_WLE)
      file(STRINGS "${entry}" tryexec REGEX "^TryExec=")
      string(REGEX REPLACE "^TryExec=" "" program "${tryexec}")
      file(READ "${entry}" text)
      string(REGEX REPLACE "\nTryExec=[^\n]*" "\nTryExec=${engine}/${link}" text "${text}")
      string(REGEX REPLACE "\nExec=[^\n]* -root" "\nExec=${engine}/${link} -root" text "${text}")
      file(WRITE "${entry}" "${text}")
      file(MAKE_DIRECTORY "$ENV{DESTDIR}${engine}")
      file(CREATE_LINK "${program}" "$ENV{DESTDIR}${engine}/${link}" SYMBOLIC)
    endforeach()
  endif()
  file(INSTALL ${entries} DESTINATION "${CMAKE_INSTALL_PREFIX}/${ENTRY_DATADIR}/${folder}")
endforeach()
