#pragma once
// The part of main() both builds share for programs on the window class library: `prepare`
// (the platform's own start, may be null), the library's arguments, the program's OwlMain, and
// a fatal exception reported instead of escaping.

namespace owl {

int RunOwlMain(int argc, char** argv, void (*prepare)(int argc, char** argv));

}  // namespace owl
