#pragma once

#include <deque>

class StlShell;

// The hole loops the shells traced for a cast into the offset grid (traceShellHoles)
// belong to nobody once the cast is over: the cast consumes those of the shells it takes,
// and the others are destroyed here with the shells' hole work, on every path, a throw
// included.
class HoleWorkScope
{
public:
    explicit HoleWorkScope(const std::deque<StlShell *> &shells) : m_shells(shells) {}
    ~HoleWorkScope();
    HoleWorkScope(const HoleWorkScope &) = delete;
    HoleWorkScope &operator=(const HoleWorkScope &) = delete;

    // Destroys the loops the shell still holds and empties its hole work lists.
    static void discard(StlShell &shell);

private:
    const std::deque<StlShell *> &m_shells;
};
