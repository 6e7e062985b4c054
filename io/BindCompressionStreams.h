#pragma once
// Binds the compression streams of the core interface (core/CompressionStream.h) to
// YZlibStream and YZstdStream. The program's start-up calls it first, and so does every test,
// benchmark and fuzz program that reads or writes element files. Calling it again does no harm.

void BindCompressionStreams();
