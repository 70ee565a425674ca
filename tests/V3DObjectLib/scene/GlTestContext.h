#pragma once

#include "ObjectView.h"

#include <QImage>
#include <QString>

// The X and GLX types, declared without the X headers, whose macros (None, Bool, Status …)
// would clash with the tests' own names.
struct _XDisplay;
struct __GLXcontextRec;

// An offscreen GL context of the X server (the tests run under xvfb-run): a pixel buffer of
// 400 × 400 pixels with depth, and a compatibility-profile context, as fixed-function drawing
// and selection-mode picking need.
//
// One context serves the whole test process and lives to its end: closing the display unloads
// the GL driver, whose allocations it still holds would then be reported as leaks.
class GlTestContext
{
public:
    // The process's context, made current.
    static GlTestContext &shared();
    GlTestContext(const GlTestContext &) = delete;
    GlTestContext &operator=(const GlTestContext &) = delete;

    // Why there is no context; empty when there is one.
    const QString &failure() const { return m_failure; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    void makeCurrent();
    // What the buffer shows, top row first.
    QImage grab() const;

private:
    GlTestContext(int width, int height);
    ~GlTestContext() = delete;

    int m_width = 0;
    int m_height = 0;
    QString m_failure;
    _XDisplay *m_display = nullptr;
    unsigned long m_buffer = 0; // a GLXPbuffer
    __GLXcontextRec *m_context = nullptr;
};

// A view straight down the z axis onto the rectangle [left, right] × [bottom, top] of the
// world, filling the context's buffer; its camera is the identity.
class OrthographicTestView : public ObjectView
{
public:
    OrthographicTestView(GlTestContext &context, double left, double right, double bottom, double top);

    void makeCurrent() override;
    QRect viewport() const override;
    void setupProjection() override;
    Point2D worldToScreen(const Point3d &point) const override;

private:
    GlTestContext &m_context;
    double m_left, m_right, m_bottom, m_top;
};
