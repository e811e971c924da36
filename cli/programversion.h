#pragma once

// The program's version as --version prints it. The one place to change it; the build is
// to supply it from the project version once the window shows it too.
inline constexpr char ProgramVersion[] = "3.1.0a";
