# Writes OUTPUT, a C++ source that holds each BMP file of FILES whole as an array and
# defines findBitmapResource() over them, with the ids of IDS (same order).
#   cmake -DOUTPUT=... -DIDS=1000;1004 -DFILES=a.bmp;b.bmp -P EmbedBitmaps.cmake
cmake_minimum_required(VERSION 3.25)

# CMake's regular expressions have no repeat counts: sixteen bytes a line, spelled out.
string(REPEAT "0x..," 16 sixteen)

set(arrays "")
set(entries "")
foreach(id file IN ZIP_LISTS IDS FILES)
  file(READ "${file}" hex HEX)
  string(LENGTH "${hex}" digits)
  if(digits EQUAL 0)
    message(FATAL_ERROR "${file} is empty")
  endif()
  math(EXPR bytes "${digits} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," hex "${hex}")
  string(REGEX REPLACE "${sixteen}" "\\0\n" hex "${hex}")
  get_filename_component(name "${file}" NAME)
  string(APPEND arrays "// ${name}\nalignas(4) const std::uint8_t kBitmap${id}[${bytes}] = {\n${hex}\n};\n\n")
  string(APPEND entries "    {${id}, kBitmap${id}, sizeof kBitmap${id}},\n")
endforeach()

file(WRITE "${OUTPUT}.tmp" "// Generated from resources/Tensora.rc by resources/EmbedBitmaps.cmake: do not edit.
#include \"platform/os/BitmapResource.h\"

namespace {

${arrays}struct Entry
{
    int id;
    const std::uint8_t* data;
    std::size_t size;
};

const Entry kEntries[] = {
${entries}};

} // namespace

BitmapResourceBytes findBitmapResource(int id)
{
    for (const Entry& entry : kEntries) {
        if (entry.id == id) {
            return {entry.data, entry.size};
        }
    }
    return {};
}
")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
