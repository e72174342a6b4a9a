# Turns one document into a C++ source that holds its bytes as an array.
# Run in script mode: cmake -DINPUT=<file> -DOUTPUT=<cpp> -DSYMBOL=<identifier> -P embed_document.cmake
file(READ "${INPUT}" bytes HEX)
string(LENGTH "${bytes}" hex_length)
math(EXPR size "${hex_length} / 2")
# 24 bytes to a line, then each byte as a character literal.
string(REPEAT "[0-9a-f][0-9a-f]" 24 line_of_bytes)
string(REGEX REPLACE "(${line_of_bytes})" "\\1\n" bytes "${bytes}")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${bytes}")
get_filename_component(input_name "${INPUT}" NAME)
file(WRITE "${OUTPUT}.tmp"
"// Generated at build time from ${input_name}; do not edit.
#include <cstddef>

namespace Velto::PelluxApi::Shared {
extern const char ${SYMBOL}[${size}] = {
${bytes}
};
extern const std::size_t ${SYMBOL}_size = ${size};
}  // namespace Velto::PelluxApi::Shared
")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
