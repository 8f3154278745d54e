#pragma once
// The file layer in one include: whole-file reads, the atomic writer and the
// commit of many files as one.
#include "platform/atomic_file_writer.h"
#include "platform/dos_path.h"
#include "platform/file_commit.h"
#include "platform/file_reads.h"
