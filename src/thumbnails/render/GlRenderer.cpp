/*
 * Paints a ThumbnailScene into a QImage through OpenGL. renderWithOpenGl checks the edge and makes
 * a temporary context current; drawWithCurrentContext then sets state and camera, lets the scene
 * draw into a GlPrimitiveSink and copies the framebuffer out. A step that fails on the way gives a
 * null QImage. The sink remembers whether a triangle list is open, because OpenGL allows few calls
 * between glBegin and glEnd.
 */
#include "FixedLighting.h"
#include "ThumbnailRenderer.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions_1_1>
#include <QSurfaceFormat>

#include <cmath>

// The OpenGL back-end: a context of the compatibility profile current on an offscreen
// surface, drawing into a framebuffer object of the picture's size with the fixed-function
// state and camera below, read back once. Nothing of it outlives the call, and whatever
// context was current before is current again afterwards.
namespace {

// Immediate-mode calls for what a reader draws. Triangles go into one list until a line
// strip or the end closes it; a strip is broken where a point is not finite.
class GlPrimitiveSink : public PrimitiveSink
{
public:
    explicit GlPrimitiveSink(QOpenGLFunctions_1_1 &gl) : m_gl(gl) {}

    void triangle(const float *normal, const float *corners) override
    {
        if (!allFinite(corners, 9))
            return;
        if (!m_inTriangles) {
            m_gl.glBegin(GL_TRIANGLES);
            m_inTriangles = true;
        }
        float lit[3];
        litNormal(normal, corners, lit);
        // Given once for three vertices, which lights the triangle evenly. It also stays current,
        // so a line strip drawn next is lit with it.
        m_gl.glNormal3fv(lit);
        for (int i = 0; i < 3; ++i)
            m_gl.glVertex3fv(corners + 3 * i);
    }

    void lineStrip(const float *xy, std::size_t count, float z) override
    {
        closeTriangles();
        bool open = false;
        for (std::size_t i = 0; i < count; ++i) {
            const bool usable = std::isfinite(xy[2 * i]) && std::isfinite(xy[2 * i + 1]) && std::isfinite(z);
            // With points A, B, NaN, C, D this gives two strips, A-B and C-D; open tells whether
            // the point before was usable.
            if (usable && !open)
                m_gl.glBegin(GL_LINE_STRIP);
            if (!usable && open)
                m_gl.glEnd();
            open = usable;
            if (usable)
                m_gl.glVertex3f(xy[2 * i], xy[2 * i + 1], z);
        }
        if (open)
            m_gl.glEnd();
    }

    void finish() override { closeTriangles(); }

private:
    void closeTriangles()
    {
        if (m_inTriangles)
            m_gl.glEnd();
        m_inTriangles = false;
    }

    QOpenGLFunctions_1_1 &m_gl;
    bool m_inTriangles = false;
};

void setupGlState(QOpenGLFunctions_1_1 &gl)
{
    using namespace FixedLighting;
    // Alpha 0 is what leaves the background transparent; drawn pixels take alpha 1 from the
    // tracked colour.
    gl.glClearColor(0, 0, 1, 0);
    gl.glClearDepth(1.0);
    gl.glEnable(GL_DEPTH_TEST);
    gl.glDepthFunc(GL_LEQUAL);
    // litNormal passes a stored normal on at its own length, so OpenGL has to bring it to unit
    // length before lighting.
    gl.glEnable(GL_NORMALIZE);
    gl.glEnable(GL_COLOR_MATERIAL);
    gl.glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    gl.glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
    const GLfloat sceneAmbient[] = {SceneAmbient, SceneAmbient, SceneAmbient, 1};
    gl.glLightModelfv(GL_LIGHT_MODEL_AMBIENT, sceneAmbient);
    gl.glDisable(GL_BLEND);
    gl.glDisable(GL_POINT_SMOOTH);
    gl.glDisable(GL_LINE_SMOOTH);
    gl.glDisable(GL_POLYGON_SMOOTH);
    gl.glEnable(GL_LIGHTING);
    gl.glEnable(GL_LIGHT0);
    const GLfloat lightAmbient[] = {0, 0, 0, 1};
    const GLfloat lightDiffuse[] = {LightDiffuse, LightDiffuse, LightDiffuse, 1};
    const GLfloat lightSpecular[] = {LightSpecular, LightSpecular, LightSpecular, 1};
    // GL_POSITION keeps its default, a direction along +z in eye space, so the light stays with
    // the viewer whatever the camera's rotations. A surface squarely facing it gets 0.2 × 0.7 +
    // 0.7 × 0.7 + 0.8 × 0.296648, about 0.87.
    gl.glLightfv(GL_LIGHT0, GL_AMBIENT, lightAmbient);
    gl.glLightfv(GL_LIGHT0, GL_DIFFUSE, lightDiffuse);
    gl.glLightfv(GL_LIGHT0, GL_SPECULAR, lightSpecular);
    // Ambient and diffuse are replaced by the colour tracking once a colour is set.
    const GLfloat materialAmbient[] = {0.15f, 0.15f, 0.15f, 1};
    const GLfloat materialDiffuse[] = {1, 0, 0, 1};
    const GLfloat materialSpecular[] = {MaterialSpecular, MaterialSpecular, MaterialSpecular, 1};
    gl.glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, materialAmbient);
    gl.glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, materialDiffuse);
    gl.glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, materialSpecular);
    gl.glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, Shininess);
}

void setupGlCamera(QOpenGLFunctions_1_1 &gl, const ThumbnailCamera &camera)
{
    const double h = double(camera.halfExtent);
    gl.glMatrixMode(GL_PROJECTION);
    gl.glLoadIdentity();
    // Depth runs from eye z = h, the nearest, to -h: with h = 10, z = 10 gives depth 0 and z = -10
    // gives 1. h must not be zero, or glOrtho is refused.
    gl.glOrtho(-h, h, -h, h, -h, h);
    gl.glMatrixMode(GL_MODELVIEW);
    gl.glLoadIdentity();
    // Each call multiplies on the right, so a vertex meets them in reverse: centre moved to the
    // origin, turned about z, then tipped about x. With the translation called first, the model
    // would turn about the file's origin instead.
    gl.glRotatef(ThumbnailCamera::TipAboutX, 1, 0, 0);
    gl.glRotatef(ThumbnailCamera::TurnAboutZ, 0, 0, 1);
    gl.glTranslatef(-camera.centre[0], -camera.centre[1], -camera.centre[2]);
}

// Makes the context that was current when it was made current again when it ends.
class CurrentContextKeeper
{
public:
    CurrentContextKeeper() : m_context(QOpenGLContext::currentContext())
    {
        if (m_context)
            m_surface = m_context->surface();
    }
    ~CurrentContextKeeper()
    {
        if (m_context && m_surface)
            m_context->makeCurrent(m_surface);
    }
    CurrentContextKeeper(const CurrentContextKeeper &) = delete;
    CurrentContextKeeper &operator=(const CurrentContextKeeper &) = delete;

private:
    QOpenGLContext *m_context;
    QSurface *m_surface = nullptr;
};

QImage drawWithCurrentContext(QOpenGLContext &context, const ThumbnailScene &scene, unsigned edge,
                              const ThumbnailCamera &camera)
{
    auto *gl = context.versionFunctions<QOpenGLFunctions_1_1>();
    if (!gl || !gl->initializeOpenGLFunctions())
        return QImage();
    // Lives only inside this function, so it is destroyed while the context is still current, as
    // its OpenGL objects need. The depth test has no effect without the depth attachment.
    QOpenGLFramebufferObject framebuffer(static_cast<int>(edge), static_cast<int>(edge), QOpenGLFramebufferObject::Depth);
    if (!framebuffer.isValid() || !framebuffer.bind())
        return QImage();
    gl->glViewport(0, 0, GLsizei(edge), GLsizei(edge));
    setupGlState(*gl);
    setupGlCamera(*gl, camera);
    gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    gl->glColor3f(FixedLighting::ModelGrey, FixedLighting::ModelGrey, FixedLighting::ModelGrey);
    GlPrimitiveSink sink(*gl);
    scene.draw(sink);
    // A scene may already have called finish, as StlFile does, and this call then does nothing. A
    // triangle list still open would make the read-back invalid.
    sink.finish();
    QImage picture = framebuffer.toImage();
    framebuffer.release();
    return picture.isNull() ? QImage() : picture.convertToFormat(QImage::Format_ARGB32);
}

} // namespace

QImage renderWithOpenGl(const ThumbnailScene &scene, unsigned edge, const ThumbnailCamera &camera)
{
    if (edge == 0 || edge > MaxThumbnailEdge || !openGlMayRunHere())
        return QImage();
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    // Declared before surface and context so that it is destroyed last: the earlier context comes
    // back once the temporary one is gone, on the failed paths too.
    const CurrentContextKeeper keeper;
    QOffscreenSurface surface;
    surface.setFormat(format);
    surface.create();
    QOpenGLContext context;
    context.setFormat(format);
    if (!surface.isValid() || !context.create() || !context.makeCurrent(&surface))
        return QImage();
    QImage picture = drawWithCurrentContext(context, scene, edge, camera);
    context.doneCurrent();
    return picture;
}
