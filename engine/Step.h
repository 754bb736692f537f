#pragma once
// The step a star takes for a heading: each axis of ten pixels along it,
// truncated toward zero, exactly as
//     dx = int(10.0 * cos(angle)), dy = int(10.0 * sin(angle)).
// Those two values change only at a few dozen headings around the circle, so
// a table of the arcs between them answers without a sine or cosine. Headings
// too close to an arc's end to be sure, or too large to reduce exactly, are
// computed the plain way.
struct TStep {
    int dx;
    int dy;
};

TStep StepFor(double angle);

// The same, and the range of headings [from, until) around `angle` that are
// sure to give the same step, so that a turning star asks again only when its
// heading leaves it. The range is empty where the step had to be computed.
TStep StepAndRange(double angle, double& from, double& until);

// The plain computation, which the table must always agree with.
TStep StepReference(double angle);
