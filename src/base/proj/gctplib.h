// GCTP's own entries: its start-up and, per projection, the forward and
// inverse set-ups and point functions, as the library exports them. Only
// the projection engine calls them (and the tests that compare with them).
#pragma once

extern "C" {
// Sets where the library sends its messages: the first number governs error reports, the second
// the printing of projection parameters, and the two names are the files used when output goes to
// a file. No projection is set up here.
long init(long ipr, long jpr, char* efile, char* pfile);
// Two-valued: zero counts as positive and gives 1, so a product with it never vanishes.
int sign(double x);

// Scale factor third, zone last. The zone's sign picks the hemisphere and its magnitude the
// meridian: 31 gives 6 * 31 - 183 = 3 degrees east, and -31 keeps that meridian but adds a false
// northing of 10000000 metres.
long utmforint(double, double, double, long);
long utminvint(double, double, double, long);
// Longitude comes before latitude, both in radians. The constants are those the last forward
// set-up left in the library, so that set-up must have succeeded first; the inverse set-up fills
// its own and does not serve here.
long utmfor(double, double, double*, double*);
// Easting and northing in, longitude and latitude in radians out. The latitude is found by
// iteration, so a point that does not converge returns an error number instead of 0.
long utminv(double, double, double*, double*);
long alberforint(double, double, double, double, double, double, double, double);
long alberinvint(double, double, double, double, double, double, double, double);
long alberfor(double, double, double*, double*);
long alberinv(double, double, double*, double*);
// The axes, two standard parallels, central meridian, origin latitude, then false easting and
// northing. Equal parallels give a cone that touches the ellipsoid at one latitude, whose constant
// is the sine of it: 0.5 for 30 degrees. Parallels mirrored across the equator make no cone and
// are refused.
long lamccforint(double, double, double, double, double, double, double, double);
long lamccinvint(double, double, double, double, double, double, double, double);
long lamccfor(double, double, double*, double*);
long lamccinv(double, double, double*, double*);
long merforint(double, double, double, double, double, double);
long merinvint(double, double, double, double, double, double);
// A pole lies at infinity on this map and is answered with an error number.
long merfor(double, double, double*, double*);
long merinv(double, double, double*, double*);
long psforint(double, double, double, double, double, double);
long psinvint(double, double, double, double, double, double);
long psfor(double, double, double*, double*);
long psinv(double, double, double*, double*);
long polyforint(double, double, double, double, double, double);
long polyinvint(double, double, double, double, double, double);
long polyfor(double, double, double*, double*);
long polyinv(double, double, double*, double*);
// The last argument tells whether the second standard parallel counts or the first serves alone.
long eqconforint(double, double, double, double, double, double, double, double, long);
long eqconinvint(double, double, double, double, double, double, double, double, long);
long eqconfor(double, double, double*, double*);
long eqconinv(double, double, double*, double*);
// As for UTM the scale factor comes third, but here the central meridian, origin latitude and
// false origin are the caller's.
long tmforint(double, double, double, double, double, double, double);
long tminvint(double, double, double, double, double, double, double);
long tmfor(double, double, double*, double*);
long tminv(double, double, double*, double*);
// A sphere: one radius, then the centre's longitude and latitude and the false origin.
long sterforint(double, double, double, double, double);
long sterinvint(double, double, double, double, double);
long sterfor(double, double, double*, double*);
long sterinv(double, double, double*, double*);
long lamazforint(double, double, double, double, double);
long lamazinvint(double, double, double, double, double);
long lamazfor(double, double, double*, double*);
long lamazinv(double, double, double*, double*);
long azimforint(double, double, double, double, double);
long aziminvint(double, double, double, double, double);
long azimfor(double, double, double*, double*);
long aziminv(double, double, double*, double*);
long gnomforint(double, double, double, double, double);
long gnominvint(double, double, double, double, double);
// Points 90 degrees or more from the centre have no image and return an error number.
long gnomfor(double, double, double*, double*);
long gnominv(double, double, double*, double*);
long orthforint(double, double, double, double, double);
long orthinvint(double, double, double, double, double);
long orthfor(double, double, double*, double*);
long orthinv(double, double, double*, double*);
// The second argument is the height of the viewpoint above the sphere, not a second axis. It
// limits the map: at a height of one radius, only points within 60 degrees of the centre are
// visible, since cos 60 = 1/2.
long gvnspforint(double, double, double, double, double, double);
long gvnspinvint(double, double, double, double, double, double);
long gvnspfor(double, double, double*, double*);
long gvnspinv(double, double, double*, double*);
long sinforint(double, double, double, double);
long sininvint(double, double, double, double);
long sinfor(double, double, double*, double*);
long sininv(double, double, double*, double*);
long equiforint(double, double, double, double, double);
long equiinvint(double, double, double, double, double);
long equifor(double, double, double*, double*);
long equiinv(double, double, double*, double*);
long millforint(double, double, double, double);
long millinvint(double, double, double, double);
long millfor(double, double, double*, double*);
long millinv(double, double, double*, double*);
long vandgforint(double, double, double, double);
long vandginvint(double, double, double, double);
long vandgfor(double, double, double*, double*);
long vandginv(double, double, double*, double*);
// The last argument chooses how the central line is given: by an azimuth and a longitude, or by
// the two points in the four doubles before it.
long omerforint(double, double, double, double, double, double, double, double, double, double,
                double, double, long);
long omerinvint(double, double, double, double, double, double, double, double, double, double,
                double, double, long);
long omerfor(double, double, double*, double*);
long omerinv(double, double, double*, double*);
long robforint(double, double, double, double);
long robinvint(double, double, double, double);
long robfor(double, double, double*, double*);
long robinv(double, double, double*, double*);
// The final flag chooses between an orbit described by its own angles and times and one looked up
// by satellite number and path, the two integers after the axes.
long somforint(double, double, long, long, double, double, double, double, double, long, long);
long sominvint(double, double, long, long, double, double, double, double, double, long, long);
long somfor(double, double, double*, double*);
long sominv(double, double, double*, double*);
// Only the axes and the false origin are passed, because the centre and the coefficients are fixed
// for Alaska inside the library.
long alconforint(double, double, double, double);
long alconinvint(double, double, double, double);
long alconfor(double, double, double*, double*);
long alconinv(double, double, double*, double*);
}
