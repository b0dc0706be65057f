# Run at install time: the desktop entry's Exec value for the installed command MV_COMMAND, set in
# MV_BIN_COMMAND. A path with blanks or other reserved characters is quoted, with ", `, $ and \
# escaped inside the quotes, as the freedesktop desktop entry format asks; then "%" is doubled (it
# begins field codes) and each "\" escaped once more, as in every string value of the file.
set(exec "${MV_COMMAND}")
if(exec MATCHES "[] \t\n\"'\\\\><~|&;$*?#()`[]")
  string(REPLACE "\\" "\\\\" exec "${exec}")
  string(REPLACE "\"" "\\\"" exec "${exec}")
  string(REPLACE "`" "\\`" exec "${exec}")
  string(REPLACE "$" "\\$" exec "${exec}")
  set(exec "\"${exec}\"")
endif()
string(REPLACE "%" "%%" exec "${exec}")
string(REPLACE "\\" "\\\\" MV_BIN_COMMAND "${exec}")
