# Writes OUT: a C++ source holding server/admin/page.html with uPlot's script and style put in
# place of its two markers, so the page the server sends needs no other address.
file(READ ${SRC}/page.html page)
file(READ ${SRC}/uPlot.iife.min.js js)
file(READ ${SRC}/uPlot.min.css css)
string(REPLACE "/*UPLOT_JS*/" "${js}" page "${page}")
string(REPLACE "/*UPLOT_CSS*/" "${css}" page "${page}")
file(WRITE ${OUT}.page "${page}")
file(READ ${OUT}.page hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
file(WRITE ${OUT}.tmp "// Made by server/admin/embed.cmake from server/admin/.\n#include \"server/admin_page.h\"\n\nnamespace skybird::server {\n\nconst std::string& AdminPageHtml() {\n  static const unsigned char kBytes[] = {${bytes}};\n  static const std::string kPage(reinterpret_cast<const char*>(kBytes), sizeof kBytes);\n  return kPage;\n}\n\n}  // namespace skybird::server\n")
file(REMOVE ${OUT}.page)
file(RENAME ${OUT}.tmp ${OUT})
