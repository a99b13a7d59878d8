// The counting pass: counts the entities of a store by kind and by layer
// group and layer, line colour, line type and line width. Not written yet.
#pragma once
