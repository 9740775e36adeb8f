-- The Oracle-style catalogue the Oracle plug-in reads, over a PostgreSQL
-- database with PostGIS: load once per database as its owner, after
-- CREATE EXTENSION postgis (psql -v ON_ERROR_STOP=1 -f oracompat.sql).
-- A user's tables live in the schema of the user's name, as an Oracle
-- user's do; names are shown in upper case.
CREATE SCHEMA IF NOT EXISTS mdsys;
GRANT USAGE ON SCHEMA mdsys TO PUBLIC;

DO $$
BEGIN
  IF NOT EXISTS (SELECT 1 FROM pg_type t JOIN pg_namespace n ON n.oid = t.typnamespace
                 WHERE n.nspname = 'mdsys' AND t.typname = 'sdo_geometry') THEN
    CREATE DOMAIN mdsys.sdo_geometry AS public.geometry;
  END IF;
  IF NOT EXISTS (SELECT 1 FROM pg_type t JOIN pg_namespace n ON n.oid = t.typnamespace
                 WHERE n.nspname = 'mdsys' AND t.typname = 'sdo_dim_element') THEN
    CREATE TYPE mdsys.sdo_dim_element AS (sdo_dimname varchar(64), sdo_lb float8, sdo_ub float8,
                                          sdo_tolerance float8);
  END IF;
  IF NOT EXISTS (SELECT 1 FROM pg_type t JOIN pg_namespace n ON n.oid = t.typnamespace
                 WHERE n.nspname = 'mdsys' AND t.typname = 'sdo_dim_array') THEN
    CREATE DOMAIN mdsys.sdo_dim_array AS mdsys.sdo_dim_element[];
  END IF;
  EXECUTE format('ALTER DATABASE %I SET search_path = "$user", public, mdsys', current_database());
END
$$;

CREATE OR REPLACE FUNCTION mdsys.sdo_dim_element(name text, lb float8, ub float8, tolerance float8)
  RETURNS mdsys.sdo_dim_element LANGUAGE sql IMMUTABLE
  AS $$ SELECT ROW(name, lb, ub, tolerance)::mdsys.sdo_dim_element $$;
CREATE OR REPLACE FUNCTION mdsys.sdo_dim_array(VARIADIC elements mdsys.sdo_dim_element[])
  RETURNS mdsys.sdo_dim_array LANGUAGE sql IMMUTABLE AS $$ SELECT elements::mdsys.sdo_dim_array $$;

-- Geometry constructors and the window relation of spatial queries.
CREATE OR REPLACE FUNCTION mdsys.sdo_elem_info_array(VARIADIC elements integer[])
  RETURNS integer[] LANGUAGE sql IMMUTABLE AS $$ SELECT elements $$;
CREATE OR REPLACE FUNCTION mdsys.sdo_ordinate_array(VARIADIC ordinates float8[])
  RETURNS float8[] LANGUAGE sql IMMUTABLE AS $$ SELECT ordinates $$;
-- Rectangles (element 1,3,3: two corners) only; the SRID is the one of
-- the geometry the window meets.
CREATE OR REPLACE FUNCTION mdsys.sdo_geometry(gtype integer, srid integer, point text, elements integer[],
                                              ordinates float8[])
  RETURNS public.geometry LANGUAGE sql IMMUTABLE
  AS $$ SELECT CASE WHEN elements = ARRAY[1,3,3] THEN
              public.ST_MakeEnvelope(ordinates[1], ordinates[2], ordinates[3], ordinates[4]) END $$;
CREATE OR REPLACE FUNCTION mdsys.sdo_relate(g public.geometry, w public.geometry, params text)
  RETURNS text LANGUAGE sql STABLE
  AS $$ SELECT CASE WHEN public.ST_Intersects(g, public.ST_SetSRID(w, public.ST_SRID(g))) THEN 'TRUE'
                    ELSE 'FALSE' END $$;

-- The user-visible relations: no system schema, no part of an extension.
CREATE OR REPLACE VIEW mdsys.oci_relations AS
  SELECT c.oid, upper(n.nspname) AS owner, upper(c.relname) AS object_name,
         CASE WHEN c.relkind IN ('v', 'm') THEN 'VIEW' ELSE 'TABLE' END AS object_type
    FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace
   WHERE c.relkind IN ('r', 'p', 'v', 'm', 'f')
     AND n.nspname NOT IN ('pg_catalog', 'information_schema', 'pg_toast', 'topology', 'tiger')
     AND n.nspname NOT LIKE 'pg_temp%'
     AND NOT EXISTS (SELECT 1 FROM pg_depend d WHERE d.classid = 'pg_class'::regclass AND d.objid = c.oid
                     AND d.deptype = 'e')
     AND has_table_privilege(c.oid, 'SELECT');

-- Columns with Oracle's type codes, sizes, precisions and scales.
CREATE OR REPLACE VIEW mdsys.oci_columns AS
  SELECT r.owner, r.object_name AS table_name, r.object_type, a.attnum AS column_id,
         upper(a.attname) AS column_name, m.code AS data_type_code, m.type_name, m.data_type, m.data_size,
         m.data_precision, m.data_scale, CASE WHEN a.attnotnull THEN 'N' ELSE 'Y' END AS nullable
    FROM mdsys.oci_relations r JOIN pg_attribute a ON a.attrelid = r.oid AND a.attnum > 0 AND NOT a.attisdropped
    JOIN pg_type t ON t.oid = a.atttypid
    LEFT JOIN pg_type b ON b.oid = t.typbasetype
    CROSS JOIN LATERAL (SELECT
      CASE WHEN t.typname IN ('geometry', 'sdo_geometry') OR b.typname = 'geometry' THEN 108
           WHEN t.typname IN ('varchar', 'text', 'name') THEN 1
           WHEN t.typname = 'bpchar' THEN 96
           WHEN t.typname IN ('numeric', 'int2', 'int4', 'int8', 'float4', 'float8', 'bool') THEN 2
           WHEN t.typname IN ('date', 'timestamp', 'timestamptz') THEN 12
           WHEN t.typname = 'bytea' THEN 113
           ELSE 0 END AS code,
      CASE WHEN t.typname IN ('geometry', 'sdo_geometry') OR b.typname = 'geometry' THEN 'SDO_GEOMETRY'
           ELSE '' END AS type_name,
      CASE WHEN t.typname IN ('geometry', 'sdo_geometry') OR b.typname = 'geometry' THEN 'SDO_GEOMETRY'
           WHEN t.typname IN ('varchar', 'text', 'name') THEN 'VARCHAR2'
           WHEN t.typname = 'bpchar' THEN 'CHAR'
           WHEN t.typname IN ('float4', 'float8') THEN 'FLOAT'
           WHEN t.typname IN ('numeric', 'int2', 'int4', 'int8', 'bool') THEN 'NUMBER'
           WHEN t.typname IN ('date', 'timestamp', 'timestamptz') THEN 'DATE'
           WHEN t.typname = 'bytea' THEN 'BLOB'
           ELSE upper(t.typname) END AS data_type,
      CASE WHEN t.typname IN ('varchar', 'bpchar') AND a.atttypmod > 4 THEN a.atttypmod - 4
           WHEN t.typname IN ('varchar', 'text', 'name') THEN 4000
           WHEN t.typname = 'bpchar' THEN 1
           WHEN t.typname IN ('numeric', 'int2', 'int4', 'int8', 'float4', 'float8', 'bool') THEN 22
           WHEN t.typname IN ('date', 'timestamp', 'timestamptz') THEN 7
           WHEN t.typname = 'bytea' THEN 4000
           ELSE 1 END AS data_size,
      CASE WHEN t.typname = 'numeric' AND a.atttypmod > 4 THEN ((a.atttypmod - 4) >> 16) & 65535
           WHEN t.typname = 'int2' THEN 5 WHEN t.typname = 'int4' THEN 10 WHEN t.typname = 'int8' THEN 19
           WHEN t.typname = 'bool' THEN 1 WHEN t.typname IN ('float4', 'float8') THEN 126
           ELSE 0 END AS data_precision,
      CASE WHEN t.typname = 'numeric' AND a.atttypmod > 4 THEN (a.atttypmod - 4) & 65535
           WHEN t.typname IN ('int2', 'int4', 'int8', 'bool') THEN 0
           WHEN t.typname IN ('numeric', 'float4', 'float8') THEN -127
           ELSE 0 END AS data_scale) m;

CREATE OR REPLACE VIEW mdsys.all_tables AS
  SELECT owner, object_name AS table_name, 'N'::varchar AS secondary FROM mdsys.oci_relations
   WHERE object_type = 'TABLE';
CREATE OR REPLACE VIEW mdsys.all_views AS
  SELECT owner, object_name AS view_name FROM mdsys.oci_relations WHERE object_type = 'VIEW';
CREATE OR REPLACE VIEW mdsys.all_tab_columns AS
  SELECT owner, table_name, column_name, data_type, data_size AS data_length, data_precision, data_scale,
         nullable, column_id FROM mdsys.oci_columns;
CREATE OR REPLACE VIEW mdsys.all_objects AS
  SELECT owner, object_name, object_type FROM mdsys.oci_relations
  UNION ALL
  SELECT upper(n.nspname), upper(t.typname), 'TYPE' FROM pg_type t JOIN pg_namespace n ON n.oid = t.typnamespace
   WHERE n.nspname = 'mdsys' AND t.typtype IN ('c', 'd');

-- Geometry metadata: one row per geometry column, each user seeing and
-- writing the rows of the user's own tables.
CREATE TABLE IF NOT EXISTS mdsys.sdo_geom_metadata_table (
  sdo_owner varchar(128) NOT NULL DEFAULT upper(current_user),
  sdo_table_name varchar(128) NOT NULL,
  sdo_column_name varchar(1024) NOT NULL,
  sdo_diminfo mdsys.sdo_dim_array,
  sdo_srid integer,
  PRIMARY KEY (sdo_owner, sdo_table_name, sdo_column_name));
CREATE OR REPLACE VIEW mdsys.user_sdo_geom_metadata AS
  SELECT sdo_table_name AS table_name, sdo_column_name AS column_name, sdo_diminfo AS diminfo, sdo_srid AS srid
    FROM mdsys.sdo_geom_metadata_table WHERE sdo_owner = upper(current_user) WITH CASCADED CHECK OPTION;
CREATE OR REPLACE VIEW mdsys.all_sdo_geom_metadata AS
  SELECT sdo_owner AS owner, sdo_table_name AS table_name, sdo_column_name AS column_name, sdo_diminfo AS diminfo,
         sdo_srid AS srid FROM mdsys.sdo_geom_metadata_table;
GRANT SELECT, INSERT, UPDATE, DELETE ON mdsys.user_sdo_geom_metadata TO PUBLIC;
GRANT SELECT ON mdsys.all_tables, mdsys.all_views, mdsys.all_tab_columns, mdsys.all_objects,
  mdsys.all_sdo_geom_metadata TO PUBLIC;
GRANT SELECT ON mdsys.oci_relations, mdsys.oci_columns TO PUBLIC;

-- Coordinate systems by SRID, with their well-known text.
CREATE OR REPLACE VIEW mdsys.cs_srs AS
  SELECT srid::varchar(80) AS cs_name, srid, auth_srid, auth_name, srtext::varchar(2046) AS wktext
    FROM public.spatial_ref_sys;
GRANT SELECT ON mdsys.cs_srs TO PUBLIC;
