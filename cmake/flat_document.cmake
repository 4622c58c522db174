# cmake -DIN=page.md -DOUT=copy.md -P flat_document.cmake
# A page of the documents as the package's documentation folder holds it: every page in that one
# folder, so that a link into docs/ or up to the top of the tree leads to a file beside it.
file(READ ${IN} text)
string(REPLACE "](docs/" "](" text "${text}")
string(REPLACE "](../" "](" text "${text}")
file(WRITE ${OUT} "${text}")
