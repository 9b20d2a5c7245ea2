#version 440

// Curved glass over the page's picture: the panel shows the part of the picture behind it,
// bent towards the middle near its rim like a thick lens, split a little into colours at the
// rim, lifted in brightness, with a soft highlight along the top edge.

layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;

layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    float paintedWidth;   // the painted area
    float paintedHeight;
    float originX;        // where the painted area starts in the window
    float originY;
    float windowWidth;    // the window, logical pixels
    float windowHeight;
    float cornerRadius;
    float imageWidth;     // the picture, pixels
    float imageHeight;
};

layout(binding = 1) uniform sampler2D backgroundImage;

// Signed distance from p to the rounded box of half size b centred at 0, corner radius r.
float roundedBox(vec2 p, vec2 b, float r) {
    vec2 q = abs(p) - b + vec2(r);
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}

// The picture lies over the window scaled to cover it, centred.
vec4 pictureAt(vec2 windowPoint) {
    vec2 window = vec2(windowWidth, windowHeight);
    vec2 picture = max(vec2(imageWidth, imageHeight), vec2(1.0));
    float scale = max(window.x / picture.x, window.y / picture.y);
    vec2 offset = (window - picture * scale) * 0.5;
    vec2 uv = (windowPoint - offset) / (picture * scale);
    return texture(backgroundImage, clamp(uv, vec2(0.0), vec2(1.0)));
}

void main() {
    vec2 size = vec2(max(paintedWidth, 1.0), max(paintedHeight, 1.0));
    vec2 local = qt_TexCoord0 * size;
    vec2 half_ = size * 0.5;
    float radius = min(cornerRadius, min(half_.x, half_.y));
    vec2 centred = local - half_;
    float d = roundedBox(centred, half_, radius);

    // How deep inside the panel: 0 at the rim, 1 a band's width in.
    float band = max(min(half_.x, half_.y) * 0.55, 1.0);
    float depth = clamp(-d / band, 0.0, 1.0);
    // The lens bends the view towards the middle, strongest at the rim.
    float bend = pow(1.0 - depth, 2.5) * band * 0.45;
    vec2 towardsMiddle = length(centred) > 0.001 ? -normalize(centred) : vec2(0.0);
    vec2 behind = vec2(originX, originY) + local + towardsMiddle * bend;

    // A slight colour split at the rim, as thick glass shows.
    vec2 split = towardsMiddle * bend * 0.12;
    vec3 colour = vec3(pictureAt(behind + split).r, pictureAt(behind).g, pictureAt(behind - split).b);

    // Glass gathers light: the view is lifted and a little cooler.
    colour = mix(colour, vec3(1.0), 0.10) * vec3(0.98, 1.0, 1.04);
    // A highlight along the top edge and a faint rim all round.
    float top = clamp(1.0 - local.y / (size.y * 0.45), 0.0, 1.0);
    colour += vec3(0.16) * top * top * (1.0 - depth * 0.6);
    colour += vec3(0.22) * smoothstep(2.5, 0.0, -d);

    // Soft edge of the rounded shape, one pixel wide.
    float inside = clamp(0.5 - d, 0.0, 1.0);
    float alpha = inside * qt_Opacity;
    fragColor = vec4(clamp(colour, 0.0, 1.0) * alpha, alpha);
}
