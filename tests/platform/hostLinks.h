// Symbolic links made on the host, for the stand-in's host-side checks: Windows and Wine are not
// asked to make them.
#pragma once

#include "scratchFolder.h"

#include <string>

#include <unistd.h>

// A scratch folder holding file.txt ("data"), the folder "folder", and a link to each.
struct LinkedScratch
{
    LinkedScratch()
    {
        const std::string host = zqHostPathNarrow(scratch.path().c_str(), nullptr);
        made = scratch.makeFile(ZQ_W("file.txt"), "data") && scratch.makeFolder(ZQ_W("folder")) &&
               symlink("file.txt", (host + "/fileLink").c_str()) == 0 &&
               symlink("folder", (host + "/folderLink").c_str()) == 0;
    }

    ScratchFolder scratch;
    bool made = false;
    const WideString fileLink = scratch.path(ZQ_W("fileLink"));
    const WideString folderLink = scratch.path(ZQ_W("folderLink"));
};
