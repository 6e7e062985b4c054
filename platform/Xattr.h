#pragma once
// Alternate data streams as extended attributes: stream X of a file is the attribute "user.X"
// (so "Zone.Identifier" is "user.Zone.Identifier"). Every call returns 0 or an errno value:
// ENODATA when the stream does not exist, ENOTSUP when the file system keeps no attributes.
#include <string>
#include <vector>

std::string StreamAttributeName(const std::string& stream);

int ReadFileStream(const std::string& path, const std::string& stream, std::string& contents);
int WriteFileStream(const std::string& path, const std::string& stream, const std::string& contents);
int RemoveFileStream(const std::string& path, const std::string& stream);
// The names of the file's streams (the "user." attributes without that prefix).
int ListFileStreams(const std::string& path, std::vector<std::string>& streams);
