// The lines each program's --version prints after its name and version: the
// copyright and the licence, as GNU tools print theirs.
#pragma once

inline constexpr char licence_notice[] =
    "Copyright (C) 2026 the Fixwatch developers.\n"
    "License MIT: <https://opensource.org/license/mit>.\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";
