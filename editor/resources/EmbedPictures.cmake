# Writes OUTPUT, a C++ source with the bytes of SOURCE_DIR/<id><suffix>.png for every id in IDS
# and every set in SETS (both comma separated; a set is suffix:scale, the suffix empty for 1x) and
# the table that keltoPictures() hands to the toolkit. Run by the build, never by hand.
cmake_minimum_required(VERSION 3.25)
string(REPLACE "," ";" ids "${IDS}")
string(REPLACE "," ";" sets "${SETS}")
string(REPEAT "[0-9a-f]" 64 line_of_hex)
set(body "")
set(table "")
set(count 0)
foreach(set ${sets})
  string(REPLACE ":" ";" set_parts "${set}")
  list(GET set_parts 0 suffix)
  list(GET set_parts 1 scale)
  string(MAKE_C_IDENTIFIER "${suffix}" suffix_name)
  foreach(id ${ids})
    file(READ ${SOURCE_DIR}/${id}${suffix}.png hex HEX)
    string(LENGTH "${hex}" hex_length)
    math(EXPR size "${hex_length} / 2")
    # 32 bytes to a line, then each byte as 0x.., so the source stays readable by tools.
    string(REGEX REPLACE "(${line_of_hex})" "\\1\n" hex "${hex}")
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," hex "${hex}")
    set(name picture${id}${suffix_name})
    string(APPEND body "const unsigned char ${name}[${size}] = {\n${hex}\n};\n\n")
    string(APPEND table "    {${id}, ${scale}, ${name}, sizeof ${name}},\n")
    math(EXPR count "${count} + 1")
  endforeach()
endforeach()
file(WRITE ${OUTPUT}.tmp
"// The editor's pictures as bytes, made by EmbedPictures.cmake from editor/resources at build time.
#include \"editor/resources/EmbeddedPictures.h\"

namespace {

${body}}  // namespace

const BitmapEntry kEmbeddedPictures[] = {
${table}};
const size_t kEmbeddedPictureCount = ${count};
")
file(RENAME ${OUTPUT}.tmp ${OUTPUT})
