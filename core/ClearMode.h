#pragma once
// How a container of owned objects is emptied: its objects deleted, or only forgotten when the
// caller has taken them over; its storage freed, or kept for the next items.
//
//     pairs.Clear({});                       // delete everything, free the storage
//     lists.Clear({.keepObjects = true});    // the caller owns the lists now
//     headers.Clear({.freeStorage = false}); // emptied, the storage stays for reuse

struct ClearMode {
    bool keepObjects = false;
    bool freeStorage = true;
};
