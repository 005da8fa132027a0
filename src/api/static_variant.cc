// libveq.a holds one relocatable object made from the library's objects and
// the module libraries (see CMakeLists.txt), with every hidden symbol made
// local, so that a program linking it statically sees the same names as one
// linking libveq.so. This file gives the static target its language.
