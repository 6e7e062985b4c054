#pragma once
// Paths are plain YString texts with '/' as separator and no trailing separator; the root "/"
// is the one path that ends in a separator. '\\' is accepted as a separator when a path is taken
// apart (packages come from Windows), so names that contain '\\' are not supported.
//
// A path is absolute when it starts with '/' or '\\' (a leading "//" is the root, not a network
// server); there are no drive letters. Components compare exactly, as Linux file names do.
// None of these operations touches the file system except NormalizePath (the working folder).

#include <string>

#include "core/YString.h"

// The absolute, forward-slash form: a relative path is put after the working folder, every '\\'
// becomes '/', trailing separators are removed (the root stays "/"). '.' and '..' components and
// repeated separators inside the path stay. An empty path stays empty.
YString NormalizePath(const YString& path);
// The same against a given working folder instead of the process's.
YString NormalizePath(const YString& path, const YString& currentFolder);

// Folder and name with one '/' between them; leading ".." steps of the name are applied to the
// folder ('a/b' and '../x' give 'a/x'). An empty or lone-separator folder gives the name, an
// empty or lone-separator name gives the folder.
YString JoinPath(const YString& folder, const YString& name);

// The text before the last '/' or '\\' ("/" for a path directly below the root); empty when
// there is none.
YString GetFolderPart(const YString& path);
// The text after the last '/' or '\\'; the whole path when there is none.
YString GetFileNamePart(const YString& path);
// The text after the last '.' of the file name ('x.tar.gz' gives 'gz', '.profile' 'profile').
YString GetFileExtension(const YString& path);
// The file name without its last '.' and what follows; the whole name when it has no '.'.
YString GetFileBaseName(const YString& path);
// The path without the last '.' of its file name and the extension; unchanged when the
// extension is empty (a name ending in '.' keeps its dot).
YString RemoveFileExtension(const YString& path);
// The path with its extension replaced ('.' appended when the file name has none).
YString ReplaceFileExtension(const YString& path, const YString& extension);
// JoinPath (GetFolderPart (path), name): a file of that name beside the path.
YString SiblingPath(const YString& path, const YString& name);

// True when the path is relative and stays inside its folder: empty, or not starting with a
// separator, without ':' and without a component made only of dots and blanks with two dots.
bool IsRelativePath(const YString& path);
// Not empty, not '.', relative and without a separator.
bool IsBareFileName(const YString& path);
// The check for a relative path taken from outside data (package folders, entry names, logs):
// not empty, relative, and naming something strictly below the folder it is joined to (at least
// one component other than "" and "."; "." and "./." are refused).
bool IsSafeRelativePath(const YString& path);

// The path relative to the base folder: empty for equal paths, the path unchanged when nothing
// leads in common, else one '..' per remaining base component followed by the rest.
YString MakeRelativePath(const YString& path, const YString& baseFolder);

// The bytes the system sees for a path, through the path codec (bytes -> text -> bytes is the
// identity). Every path handed to the system should pass here: '\\' reaches the system as '/',
// so it stays a separator there too. False, with EILSEQ as the error, for a text that has no
// byte form (U+0000, an unpaired surrogate that stands for no byte).
bool PathToSystemBytes(const YString& path, std::string& bytes, int& error);
// The text of a name the system gave (paths, link targets, the working folder).
YString PathFromSystemBytes(const std::string& bytes);
