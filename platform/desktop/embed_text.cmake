# Writes OUTPUT, a C++ file defining kDemoScriptBytes / kDemoScriptSize with the bytes of INPUT.
file(READ ${INPUT} hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x..,){16})" "\\1\n  " bytes "${bytes}")
file(WRITE ${OUTPUT}
  "// Generated from ${INPUT}; edit that file instead.\n"
  "extern const unsigned char kDemoScriptBytes[] = {\n  ${bytes}0x00};\n"
  "extern const unsigned long kDemoScriptSize = ${size};\n")
