#pragma once
// The application resource library: the in-memory library that the library services fill from
// the program's embedded block at start and from the ".yrf" file beside the executable at the
// module's initialisation, and that the style system reads its resources from.
//
//     BindApplicationResources();                  // at start-up, before the module is made
//     ...
//     ResourceEntry& style = GetApplicationResources().Find(YString("ystyle"));

class YMemoryResourceLibrary;

// The one library of the process (empty until something loads it).
YMemoryResourceLibrary& GetApplicationResources();
// Binds core's application-resource-library interface to it, so that the library services load
// the embedded block (borrowed, never copied) and the file beside the executable into it and
// empty it when they stop. Binds the compression streams too (the definitions are deflated).
// Calling it again does no harm.
void BindApplicationResources();
