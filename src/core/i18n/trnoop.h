#pragma once

// Marks a German text kept in a table as one that is translated where it is shown; the
// completeness test finds it like a call of tr().
constexpr const char* trNoop(const char* german)
{
    return german;
}
