// The layout window of the fixture tree.
#pragma once
