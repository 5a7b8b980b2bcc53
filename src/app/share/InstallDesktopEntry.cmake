# Writes the launcher entry with the installed program's full path in Exec.
# A bare name is found only through PATH, and ~/.local/bin is not on PATH in the
# session that installs into it: file managers then skip the entry silently and
# open reports with another program. Runs at install time, so the path follows
# `cmake --install --prefix`, and DESTDIR stages it without entering Exec.
# In: TV_DESKTOP_TEMPLATE, TV_BINDIR (relative to the prefix, or absolute).
if(IS_ABSOLUTE "${TV_BINDIR}")
  set(program "${TV_BINDIR}/TVEdit32")
else()
  set(program "${CMAKE_INSTALL_PREFIX}/${TV_BINDIR}/TVEdit32")
endif()
# A path with blanks or reserved characters is quoted as the desktop entry
# format asks: inside the quotes " ` $ \ take a backslash, and every backslash
# of the value is doubled once more by the format's string escapes.
if(program MATCHES "[ \t\"`$\\\\'><~|&;*?#()]")
  string(REPLACE "\\" "\\\\" quoted "${program}")
  string(REPLACE "\"" "\\\"" quoted "${quoted}")
  string(REPLACE "`" "\\`" quoted "${quoted}")
  string(REPLACE "$" "\\$" quoted "${quoted}")
  string(REPLACE "\\" "\\\\" quoted "${quoted}")
  set(program "\"${quoted}\"")
endif()
file(READ "${TV_DESKTOP_TEMPLATE}" entry)
string(REPLACE "\nExec=TVEdit32 " "\nExec=${program} " placed "${entry}")
if(placed STREQUAL entry)
  message(FATAL_ERROR "${TV_DESKTOP_TEMPLATE} has no Exec=TVEdit32 line")
endif()
set(entry "${placed}")
set(target "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/share/applications/org.tavora.TVEdit32.desktop")
message(STATUS "Installing: ${target}")
file(WRITE "${target}" "${entry}")
