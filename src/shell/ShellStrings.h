// Texts of the About box and the splash window.
#pragma once

#include "core/Version.h"

#include <string>

namespace tv::str {

// String 172: the version line (two blanks before "Version"), with the
// program's one version.
inline std::string VersionLine() { return std::string("TVEdit32  Version ") + ProgramVersion(); }
// String 173: the notice of rights (kept under 80 characters).
inline constexpr const char* kNoticeLine = "Copyright (C) Norvane. All rights reserved.";
// String 175: the credits line behind the About box's picture button.
inline constexpr const char* kCreditsLine =
    "TVEdit32 was written for the people who read the suite's reports every day.";
// The application's title, caption of its message boxes.
inline constexpr const char* kAppTitle = "TVEdit32";

// The short legal warning of the splash window, one entry per line.
inline constexpr const char* kLegalWarning[6] = {
    "Warning: this program is protected by copyright law and",
    "international treaties. Copying or distributing this program,",
    "or any part of it, without the permission of its owner is",
    "prohibited and may result in civil and criminal penalties.",
    "Use of this program is subject to the terms of the licence",
    "agreement under which it was supplied.",
};

}  // namespace tv::str
