#!/usr/bin/python3
"""References for the classification benchmark (sigclassify_bench).

  sigclassify_bench.py NAME K DIR   prints "SECONDS PIXELS MISMATCHES": the
      processor seconds the reference takes to classify DIR/crop.u8 (pixel
      interleaved, 6 bands) with the K signatures of DIR/sigs_K.f64, the
      pixels classified and how many codes differ from DIR/ours_NAME_K.u8
      (-1 when the benchmark left none). NAME is m1 (argmin of the squared
      distances), nearest_centroid (scikit-learn's NearestCentroid.predict,
      checked against our method 1), m2 (parallelepiped: the one box holding
      the pixel, 255 for several, 0 for none) or m3 (maximum likelihood with
      the box and limit rules).
  sigclassify_bench.py kmeans DIR   prints "SECONDS SAMPLES MAXDIFF": one
      scikit-learn KMeans fit of DIR/samples.u8 from the means of
      DIR/seeds.f64, and the largest difference from DIR/ours_kmeans.f64.

A signature row holds code, mean (6), deviation (6), lower and upper
parallelepiped limits (6 each), threshold, determinant, bias and the packed
upper triangular factor (21).
"""
import os
import sys
import time

import numpy as np

N = 6
M = N * (N + 1) // 2
# Pixels per step: the per-class arrays of a whole crop would not fit.
CHUNK = 8192


def signatures(directory, k):
    t = np.fromfile(f"{directory}/sigs_{k}.f64").reshape(k, -1)
    s = {"code": t[:, 0].astype(np.int64)}
    names = ["mean", "sd", "lower", "upper"]
    for i, name in enumerate(names):
        s[name] = t[:, 1 + i * N:1 + (i + 1) * N]
    base = 1 + 4 * N
    s["thr"], s["det"], s["bias"] = t[:, base], t[:, base + 1], t[:, base + 2]
    U = np.zeros((k, N, N))
    U[(slice(None),) + np.triu_indices(N)] = t[:, base + 3:base + 3 + M]
    s["U"] = U
    return s


def classifier(name, s):
    code, mean, sd = s["code"], s["mean"], s["sd"]
    if name == "nearest_centroid":
        from sklearn.neighbors import NearestCentroid
        nc = NearestCentroid().fit(mean, np.arange(len(code)))
        return lambda x: code[nc.predict(x)]
    if name == "m1":
        return lambda x: code[((x[:, None, :] - mean[None]) ** 2).sum(2).argmin(1)]
    if name == "m2":
        lo = mean - (s["lower"] * sd + 0.5)
        hi = mean + s["upper"] * sd + 0.5

        def m2(x):
            inside = ((x[:, None, :] >= lo) & (x[:, None, :] <= hi)).all(2)
            count = inside.sum(1)
            return np.where(count == 1, code[inside.argmax(1)], np.where(count == 0, 0, 255))

        return m2
    thr, det, bias, U = s["thr"], s["det"], s["bias"], s["U"]
    g0 = np.log(det) - 2 * np.log(bias / bias.sum())
    limit = thr**2 + g0
    L = max(limit.max(), -1e38)
    lo = mean - (thr[:, None] * sd + 0.5)
    hi = mean + thr[:, None] * sd + 0.5
    Ut = U.transpose(0, 2, 1)

    def m3(x):
        d = (x[:, None, :] - mean[None]).transpose(1, 0, 2)  # k, p, n
        g = g0[:, None] + (np.matmul(d, Ut) ** 2).sum(2)  # k, p
        g = g.T
        inside = ((x[:, None, :] >= lo) & (x[:, None, :] <= hi)).all(2)
        gm = np.where(inside & (g <= limit) & (g < L), g, np.inf)
        return np.where(np.isfinite(gm.min(1)), code[gm.argmin(1)], 0)

    return m3


def classify(name, k, directory):
    x = np.fromfile(f"{directory}/crop.u8", dtype=np.uint8).reshape(-1, N)
    run = classifier(name, signatures(directory, k))
    start = time.process_time()
    # The conversion to float is part of the work, as our kernels convert.
    codes = np.concatenate([run(x[i:i + CHUNK].astype(np.float64)) for i in range(0, len(x), CHUNK)])
    seconds = time.process_time() - start
    ours_name = "m1" if name == "nearest_centroid" else name
    ours = f"{directory}/ours_{ours_name}_{k}.u8"
    mismatches = -1
    if os.path.exists(ours):
        mismatches = int((np.fromfile(ours, dtype=np.uint8).astype(np.int64) != codes).sum())
    print(seconds, len(x), mismatches)


def kmeans(directory):
    from sklearn.cluster import KMeans
    x = np.fromfile(f"{directory}/samples.u8", dtype=np.uint8).reshape(-1, N).astype(np.float64)
    seeds = np.fromfile(f"{directory}/seeds.f64").reshape(-1, N)
    km = KMeans(n_clusters=len(seeds), init=seeds, n_init=1, max_iter=16, tol=0, algorithm="lloyd")
    start = time.process_time()
    km.fit(x)
    seconds = time.process_time() - start
    diff = -1.0
    ours = f"{directory}/ours_kmeans.f64"
    if os.path.exists(ours):
        diff = float(np.abs(np.fromfile(ours).reshape(-1, N) - km.cluster_centers_).max())
    print(seconds, len(x), diff)


def main():
    if sys.argv[1] == "kmeans":
        kmeans(sys.argv[2])
    else:
        classify(sys.argv[1], int(sys.argv[2]), sys.argv[3])


main()
