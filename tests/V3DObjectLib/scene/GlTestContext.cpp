/*
 * Opens an offscreen GLX pixel buffer and context once per process, and maps a flat orthographic
 * view onto it. The constructor goes from display to framebuffer config to buffer and context, and
 * stops at the first step that fails, leaving a message in place of an exception. The view borrows
 * the context, so both share one GL state, and its makeCurrent() has to run before drawing.
 */
#include "GlTestContext.h"

#include <GL/gl.h>
#include <GL/glx.h>
#include <GL/glxext.h>

GlTestContext::GlTestContext(int width, int height) : m_width(width), m_height(height)
{
    m_display = XOpenDisplay(nullptr);
    if (!m_display) {
        m_failure = "no X display: run the test under xvfb-run -a";
        return;
    }
    // Attribute pairs ended by None; the colour and depth sizes are minimums, so a deeper config
    // also matches.
    const int configAttributes[] = {GLX_DRAWABLE_TYPE, GLX_PBUFFER_BIT, GLX_RENDER_TYPE, GLX_RGBA_BIT,
                                    GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8, GLX_DEPTH_SIZE, 24,
                                    None};
    int count = 0;
    GLXFBConfig *configs = glXChooseFBConfig(m_display, DefaultScreen(m_display), configAttributes, &count);
    if (!configs || count == 0) {
        m_failure = "the X server offers no pixel buffer with depth";
        return;
    }
    const int bufferAttributes[] = {GLX_PBUFFER_WIDTH, width, GLX_PBUFFER_HEIGHT, height, None};
    m_buffer = glXCreatePbuffer(m_display, configs[0], bufferAttributes);
    const auto createContext = reinterpret_cast<PFNGLXCREATECONTEXTATTRIBSARBPROC>(
        glXGetProcAddressARB(reinterpret_cast<const GLubyte *>("glXCreateContextAttribsARB")));
    const int contextAttributes[] = {GLX_CONTEXT_PROFILE_MASK_ARB, GLX_CONTEXT_COMPATIBILITY_PROFILE_BIT_ARB, None};
    // Without the ARB entry point, the older GLX call creates the context, with no profile
    // requested.
    m_context = createContext ? createContext(m_display, configs[0], nullptr, True, contextAttributes)
                              : glXCreateNewContext(m_display, configs[0], GLX_RGBA_TYPE, nullptr, True);
    XFree(configs);
    if (!m_buffer || !m_context) {
        m_failure = "no pixel buffer or compatibility-profile context";
        return;
    }
}

GlTestContext &GlTestContext::shared()
{
    static GlTestContext *const context = new GlTestContext(400, 400);
    context->makeCurrent();
    return *context;
}

void GlTestContext::makeCurrent()
{
    // Without a context this does nothing, so shared() still returns and the caller can read
    // failure().
    if (m_context)
        glXMakeContextCurrent(m_display, m_buffer, m_buffer, m_context);
}

QImage GlTestContext::grab() const
{
    QImage image(m_width, m_height, QImage::Format_RGBA8888);
    // Rows are packed without padding, matching the image's width × 4 bytes per row.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, m_width, m_height, GL_RGBA, GL_UNSIGNED_BYTE, image.bits());
    // GL's rows run bottom up.
    return image.mirrored();
}

OrthographicTestView::OrthographicTestView(GlTestContext &context, double left, double right, double bottom,
                                           double top)
    : m_context(context), m_left(left), m_right(right), m_bottom(bottom), m_top(top)
{
}

void OrthographicTestView::makeCurrent()
{
    m_context.makeCurrent();
    glViewport(0, 0, m_context.width(), m_context.height());
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

QRect OrthographicTestView::viewport() const { return QRect(0, 0, m_context.width(), m_context.height()); }

// glOrtho multiplies the current matrix, and makeCurrent() leaves modelview selected, so the
// caller must first select and reset the projection matrix.
void OrthographicTestView::setupProjection() { glOrtho(m_left, m_right, m_bottom, m_top, -1000, 1000); }

Point2D OrthographicTestView::worldToScreen(const Point3d &point) const
{
    // Screen y runs down from the top: with bounds -10 to 10 and 400 pixels, (5, 5) maps to (300,
    // 100).
    return {(point.x - m_left) / (m_right - m_left) * m_context.width(),
            (m_top - point.y) / (m_top - m_bottom) * m_context.height()};
}
