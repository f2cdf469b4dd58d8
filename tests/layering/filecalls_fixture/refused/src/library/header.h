// A header of the module that brings the system's declarations along.
#pragma once
#include <sys/stat.h>
