# Writes OUTPUT, a C++ source with the bytes of SOURCE_DIR/<id>.png for every id in IDS (comma
# separated) and the table that findBitmapResource searches. Run by the build, never by hand.
string(REPLACE "," ";" ids "${IDS}")
string(REPEAT "[0-9a-f]" 64 line_of_hex)
set(body "")
set(table "")
foreach(id ${ids})
  file(READ ${SOURCE_DIR}/${id}.png hex HEX)
  string(LENGTH "${hex}" hex_length)
  math(EXPR size "${hex_length} / 2")
  # 32 bytes to a line, then each byte as 0x.., so the source stays readable by tools.
  string(REGEX REPLACE "(${line_of_hex})" "\\1\n" hex "${hex}")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," hex "${hex}")
  string(APPEND body "const unsigned char picture${id}[${size}] = {\n${hex}\n};\n\n")
  string(APPEND table "    {${id}, picture${id}, sizeof picture${id}},\n")
endforeach()
list(LENGTH ids count)
file(WRITE ${OUTPUT}.tmp
"// The editor's pictures as bytes, made by EmbedPictures.cmake from editor/resources at build time.
#include \"editor/resources/EmbeddedPictures.h\"

namespace {

${body}}  // namespace

const EmbeddedPicture kEmbeddedPictures[] = {
${table}};
const size_t kEmbeddedPictureCount = ${count};
")
file(RENAME ${OUTPUT}.tmp ${OUTPUT})
