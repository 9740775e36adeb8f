# The product formulas transcribed with numpy, printed as lines
# "function arguments... = expected" for the test to evaluate in turn.
import numpy as np

out = []


def emit(name, args, value):
    out.append("%s %s = %.17g" % (name, " ".join("%.17g" % a for a in args), value))


# Coefficients the test writes into its entry lists.
BGC = [1.1, 0.2, 0.03, 0.004, 0.0005, 0.00006]
BGM = [0.5, 1.5]
X = 0.7
SR0 = sum(c * X**i for i, c in enumerate(BGC))
SR1 = (BGM[0] + SR0) / BGM[1]
RLO, RHI = 0.01, 0.6
LLO, LHI = 0.1, 5.0


def ndvi(red, nir):
    return 0.0 if red == 0 or nir == 0 else (nir - red) / (red + nir)


def lai(red, nir, k):
    if k == 0:
        return 25.4
    v = 0.0
    if RLO <= red <= RHI and RLO <= nir <= RHI:
        sr = 1.27 * nir / red
        arg = None
        if k == 1:
            arg, f = (14.5 - sr) / (14.5 - SR1), 4.44
        elif k == 2:
            arg, f = (16 - sr) * 0.07564868749527195, 4.15
        elif k in (3, 4):
            v = (sr - SR0) * 0.8673026886383347
        elif 5 <= k <= 9:
            arg, f = (14.5 - sr) / 13.5, 1.6
        if arg is not None:
            v = -f * np.log(arg) if arg > 0 else 0.0
    if v < LLO:
        return 0.0
    return min(v, LHI)


OMEGA = {1: 0.6, 2: 0.7, 3: 0.5, 4: 0.5, 5: 0.9, 6: 0.9, 7: 0.9, 8: 0.9}


def decl(day):
    return np.radians(-23.4 * np.cos(np.radians((day + 10) * 360.0 / 365.0)))


def fpar_inst(l, k, sz):
    om = OMEGA.get(k, 0)
    return 0.0 if om == 0 else (0.95 - 0.94 * np.exp(-0.4 * om * l / np.cos(sz))) * 100


def fpar_daily(l, k, day, lat):
    om = OMEGA.get(k, 0)
    if om == 0:
        return 0.0
    th = lat - decl(day)
    if np.cos(th) < 0.001:
        return 0.01
    u = np.pi / 2 - th
    return (0.95 - 0.94 * np.exp(-0.4 * om * l / np.cos(th))) * (np.cos(th) - u * np.sin(th)) / (u * (1 - np.sin(th))) * 100


PARTOA, OZ, TAU, ALB = 520.0, 0.3, 0.25, 0.9


def balance(rho, mu):
    k = TAU * ((1 - ALB) / 0.109) ** 0.845
    q = 1 + np.exp(-3 * mu * mu)
    return np.exp(-0.05 * OZ / mu) - 0.015 - 0.168 * k * q - rho * (np.exp(0.083 * OZ) - 0.168 * k * q * (1.21 - 0.348 * mu))


def iapar(rho, scale, sz):
    mu = np.cos(sz)
    return mu * balance(rho, mu) * PARTOA * scale


def dapar(rho, day, lat, scale):
    d = decl(day)
    if d >= 0 and lat <= np.pi / 2 and np.pi / 2 - d < lat:
        h = 86400.0
    elif d <= 0 and lat <= np.pi / 2 and d + np.pi / 2 < lat:
        h = 0.0
    else:
        h = np.arccos(-np.tan(lat) * np.tan(d)) * 86400 / np.pi
    if h == 0:
        return 0.0
    w = h * 2 * np.pi / 86400
    mu = np.sin(w / 2) * np.cos(d) * np.cos(lat) * 2 / w + np.sin(d) * np.sin(lat)
    return balance(rho, mu) * h * 0.001 * mu * PARTOA * scale


for red, nir in [(0.0, 0.4), (0.1, 0.0), (0.05, 0.3), (0.3, 0.1)]:
    emit("NDVI", [red, nir], ndvi(red, nir))
for red, nir, k in [(0.1, 0.3, 0), (0.1, 0.3, 1), (0.08, 0.3, 2), (0.1, 0.35, 3), (0.1, 0.4, 4), (0.1, 0.3, 6),
                    (0.1, 0.3, 12), (0.005, 0.3, 1), (0.1, 0.59, 3), (0.05, 0.59, 5), (0.02, 0.3, 2), (0.1, 0.11, 5)]:
    emit("LAI", [red, nir, k], lai(red, nir, k))
for l, k, sz in [(2.0, 1, 0.3), (3.5, 2, 0.9), (1.0, 5, 0.0), (4.0, 9, 0.3), (1.0, 11, 0.3)]:
    emit("FPARInst", [l, k, sz], fpar_inst(l, k, sz))
for l, k, day, lat in [(2.0, 1, 172, 0.8), (3.0, 3, 10, -0.5), (2.0, 5, 355, 1.45), (2.0, 7, 80, 0.2)]:
    emit("FPARDaily", [l, k, day, lat], fpar_daily(l, k, day, lat))
for rho, scale, sz in [(0.05, 1.0, 0.4), (0.2, 0.5, 1.2)]:
    emit("IAPAR", [rho, scale, sz], iapar(rho, scale, sz))
for rho, day, lat, scale in [(0.05, 172, 0.8, 1.0), (0.1, 172, 1.45, 1.0), (0.1, 355, 1.45, 1.0), (0.1, 30, -0.6, 2.0)]:
    emit("DAPAR", [rho, day, lat, scale], dapar(rho, day, lat, scale))

# BRDF: class coefficients c0..c8 of band 1 class 2 and band 2 class 0.
C = {(1, 2): [0, 0.1, 0.2, 0.05, 0.3, 0.1, 0.02, 0.4, 2.0], (2, 0): [0, -0.2, 0.1, 0.0, 0.5, -0.1, 0.05, 0.1, 1.0]}


def brdf(n, k, band, ts_, tv_, phi):
    c = C[(band, k)]
    ts, tv = np.tan(ts_), np.tan(tv_)
    d = np.sqrt(max(ts * ts + tv * tv - 2 * ts * tv * np.cos(phi), 0))
    kg = ((np.pi - phi) * np.cos(phi) + np.sin(phi)) * ts * tv / (2 * np.pi) - (ts + tv + d) / np.pi
    cx = np.cos(ts_) * np.cos(tv_) + np.sin(ts_) * np.sin(tv_) * np.cos(phi)
    xi = np.arccos(cx)
    kv = 4 / (3 * np.pi * (np.cos(ts_) + np.cos(tv_))) * ((np.pi / 2 - xi) * cx + np.sin(xi)) - 1 / 3
    hs = 1 + c[7] * np.exp(-xi * c[8] / np.pi)
    return hs * (1 + kg * (c[1] + c[2] * (1 - n) + c[3] * (1 - n) ** 2) + kv * (c[4] + c[5] * n + c[6] * n * n))


for n, k, band, a, b, p in [(0.5, 2, 1, 0.5, 0.3, 1.0), (0.2, 0, 2, 0.9, 0.6, 2.5), (0.8, 2, 1, 0.2, 1.1, 0.1)]:
    emit("BRDF", [n, k, band, a, b, p], brdf(n, k, band, a, b, p))
    emit("RESUR", [0.2, n, k, band, a, b, p], min(0.2 * brdf(n, k, band, np.pi / 4, 0, 0) / brdf(n, k, band, a, b, p), 1.0))

# SMAC: shared values and one block used for both bands.
SH = [0.2, 2.5, 0.3, 0.0279]
BL = [-0.002, 0.8, -0.0003, 0.99, -0.0001, 0.9, -0.0002, 0.95, 0.05, 0.3, 0.9, -0.1, 0.05, 0.92, -0.08, 0.04, 0.05,
      3.0, -0.05, 0.0002, 0.01, 0.9, 0.65, 0.95]
BLN = BL[:16] + [0.02] + BL[17:]


def atmref(mus, muv, g, om, taup, P):
    k2 = max((1 - om) * (3 - 3 * om * g), 0)
    k = np.sqrt(k2)
    b = 2 * k / (3 - 3 * om * g)
    e = -3 * mus**2 * om / (4 * (1 - k2 * mus**2))
    f = -3 * om * g * mus**2 * (1 - om) / (4 * (1 - k2 * mus**2))
    d = e + f
    dp = e / (3 * mus) + mus * f
    D = (1 + b) ** 2 * np.exp(k * taup) - (1 - b) ** 2 * np.exp(-k * taup)
    A = mus / (1 - k2 * mus**2) * (om / 4) / D
    q1 = 2 + 3 * mus + 3 * g * mus * (1 - om) * (1 + 2 * mus)
    q3 = np.exp(-taup / mus) * (2 - 3 * mus - 3 * g * mus * (1 - om) * (1 - 2 * mus))
    c1 = A * (q1 * (1 + b) * np.exp(k * taup) + q3 * (1 - b))
    c2 = -A * (q1 * (1 - b) * np.exp(-k * taup) + q3 * (1 + b))
    z = d - 3 * om * g * muv * dp + om * P / 4
    x = c1 - 3 * om * g * muv * k * c1 / (3 - 3 * om * g)
    y = c2 + 3 * om * g * muv * k * c2 / (3 - 3 * om * g)
    a1, a2, a3 = muv / (1 + k * muv), muv / (1 - k * muv), mus * muv / (mus + muv)
    return (a3 * (1 - np.exp(-taup / a3)) * z + a2 * (1 - np.exp(-taup / a2)) * y + a1 * (1 - np.exp(-taup / a1)) * x) / (mus * muv)


def smac(toa, sz, vz, phi, b):
    t550, uw, uo, dl = SH
    mus, muv = np.cos(sz), np.cos(vz)
    m = 1 / mus + 1 / muv
    tg = np.exp(b[2] * (uo * m) ** b[3]) * np.exp(b[0] * (uw * m) ** b[1]) * np.exp(b[6] * m ** b[7]) * np.exp(b[4] * m ** b[5])
    S = 1 - 1 / (b[8] + b[9] * t550)
    Ts = b[10] + b[11] * t550 / mus + b[12] / (1 + mus)
    Tv = b[13] + b[14] * t550 / muv + b[15] / (1 + muv)
    cx = -(mus * muv + np.sqrt(max((1 - mus**2) * (1 - muv**2), 0)) * np.cos(phi))
    xi = np.degrees(np.arccos(cx))
    taup = b[20] + b[21] * t550
    P = b[17] + b[18] * xi + b[19] * xi * xi
    rr = b[16] * (1.5 * (1 - dl) / (2 + dl) * (1 + cx * cx) + 3 * dl / (2 + dl)) / (4 * mus * muv)
    r = toa - tg * (atmref(mus, muv, b[22], b[23], taup, P) + rr)
    return r / (tg * Ts * Tv + r * S)


for toa, sz, vz, phi in [(0.1, 0.5, 0.2, 1.0), (0.25, 1.0, 0.7, 2.8), (0.05, 0.0, 0.0, 0.0)]:
    emit("SMACVIS", [toa, sz, vz, phi], smac(toa, sz, vz, phi, BL))
    emit("SMACNIR", [toa, sz, vz, phi], smac(toa, sz, vz, phi, BLN))
emit("TOA", [80.0, 1.01, 0.6, 1580.0], np.pi * 80 * 1.01**2 / (np.cos(0.6) * 1580))
for day in [1.0, 100.0, 182.5]:
    g = day * 2 * np.pi / 365
    emit("SunEarth", [day], 1.00011 + 0.034221 * np.cos(g) + 0.00128 * np.sin(g) + 0.000719 * np.cos(2 * g) + 0.000077 * np.sin(2 * g))
for a, t4, t5 in [(0.0, 290.0, 288.0), (1.3, 290.0, 288.0), (0.6, 300.0, 297.5)]:
    L, D = (np.log(a) if a > 0 else 0), t4 - t5
    emit("Thermal", [a, t4, t5], 0.0 if a <= 0 else t4 + 45 * (0.01032 - 0.0288 * L) - 40 * (0.010185 + 0.013443 * L) + D * (1.29 + 0.28 * D))
for ang in [0.0, 30.0, -45.0, 55.0, 62.0, 70.0]:
    s = 1.135462753465471 * np.sin(np.radians(ang))
    emit("ViewZenith", [ang], 90.0 if abs(s) >= 1 else abs(np.degrees(np.arcsin(s))))
for dx, dy in [(0.0, 1.0), (1.0, 0.0), (3.0, -4.0), (-1.0, -1.0)]:
    emit("ErrMag", [dx, dy], np.hypot(dx, dy))
    emit("ErrDir", [dx, dy], 90 - np.degrees(np.arctan2(dy, dx)))
print("\n".join(out))
