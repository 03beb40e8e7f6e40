#pragma once
// The person's own folders, shown before the drives on the drive overview:
// the home folder, then Desktop, Documents, Downloads, Music, Pictures and
// Videos where they exist.
//
// The folders come from $XDG_CONFIG_HOME/user-dirs.dirs (as xdg-user-dirs
// writes it; ~/.config when XDG_CONFIG_HOME is unset); a folder the file does
// not name is looked for under its usual English name in the home folder. A
// folder that is missing, is no folder, or is the home folder itself is left
// out. Read fresh on every call (the file is a few lines), so a folder made or
// renamed shows on the next listing. Any thread.

#include "shell/itemidlist.h"

#include <QString>
#include <vector>

namespace dizad::shell {

// The paths, home first, without duplicates.
QStringList placePaths();

// The records of the places: folder records marked Place, named by their
// path (unique beside the drives' names) and shown by their folder name
// ("Home" for the home folder).
std::vector<TItemIdList> listPlaces();

// The value of one line of user-dirs.dirs ("$HOME/Music" or "/abs/path",
// quoted, with backslash escapes) resolved against home; empty when the line
// is no such value.
QString parseUserDirValue(const QString& value, const QString& home);

}  // namespace dizad::shell
