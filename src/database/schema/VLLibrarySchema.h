#pragma once

#include "database/schema/VLTableDescription.h"

#include <vector>

/** The seven tables of "SampleLibrary.db" in declaration order: schema_version,
    sample_libraries, presets, products, temp_directories, search_index, settings.
    Every table and column name, column order, type and constraint here is part of the
    file format that every earlier version's file shares. */
std::vector<VLTableDescription> makeLibraryTables();
