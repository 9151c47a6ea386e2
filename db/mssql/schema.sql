-- Host ERP schema for a developer's SQL Server (T-SQL, run with sqlcmd or SSMS).
--
-- The service creates no table: in production these tables belong to the host ERP's database.
-- This script lays out every table and column the service reads or writes, plus a stand-in for
-- the host's tax function dbo.UFD_EST_PROD_TRIB computed from a small table of product rates
-- (EST_PROD_TRIB_PERC). Large texts stored as bytes are VARBINARY(MAX).
--
-- Safe to run more than once: tables and indexes are created only when missing, the function is
-- created or altered. Needs SQL Server 2016 SP1 or later (CREATE OR ALTER).

SET ANSI_NULLS ON;
SET QUOTED_IDENTIFIER ON;
GO

-- ---------------------------------------------------------------------------------------------
-- RPS tables (written by the service)
-- ---------------------------------------------------------------------------------------------

-- ID is written explicitly by the service (equal to NUM_RPS); it is not an IDENTITY.
IF OBJECT_ID(N'dbo.EST_RPS', N'U') IS NULL
CREATE TABLE dbo.EST_RPS (
    ID                      INT NOT NULL PRIMARY KEY,
    CD_EMP                  INT NULL,
    CD_FILIAL               INT NULL,
    DT_COMP                 DATETIME NULL,
    DT_EMIS                 DATETIME NULL,
    TP_RPS                  INT NULL,
    NUM_RPS                 INT NULL,
    SERIE_RPS               INT NULL,
    CD_NT_OP_SERVICO        INT NULL,
    REG_ESP_TRIB            INT NULL,
    OPT_SIMPLES             INT NULL,
    INCENT_FISCAL           INT NULL,
    STATUS                  INT NULL,
    TRIB_MUN                INT NULL,
    TRIB_PREST              INT NULL,
    VLR_SERVICOS            FLOAT NULL,
    VLR_DEDUCOES            FLOAT NULL,
    VLR_PIS                 FLOAT NULL,
    VLR_COFINS              FLOAT NULL,
    VLR_INSS                FLOAT NULL,
    VLR_IR                  FLOAT NULL,
    VLR_CSLL                FLOAT NULL,
    VLR_ISS                 FLOAT NULL,
    VLR_ISS_RET             FLOAT NULL,
    VLR_OTR_RETENCOES       FLOAT NULL,
    VLR_BASE_CALCULO        FLOAT NULL,
    PERC_ALQ_ISS            FLOAT NULL,
    VLR_LIQUIDO_NFSE        FLOAT NULL,
    VLR_DESC_INCONDICIONADO FLOAT NULL,
    VLR_DESC_CONDICIONADO   FLOAT NULL,
    VLR_RED_BC              FLOAT NULL,
    VLR_REPASSE             FLOAT NULL,
    VLR_APROX_IMPOSTO       FLOAT NULL,
    PERC_ALQ_APROX_IMPOSTO  FLOAT NULL,
    CNPJ_TOMADOR            VARCHAR(20) NULL,
    RZ_TOMADOR              VARCHAR(150) NULL,
    END_TOMADOR             VARCHAR(150) NULL,
    NR_TOMADOR              VARCHAR(20) NULL,
    CPL_TOMADOR             VARCHAR(100) NULL,
    BAIRRO_TOMADOR          VARCHAR(100) NULL,
    CD_MUN_TOMADOR          VARCHAR(10) NULL,
    UF_TOMADOR              VARCHAR(2) NULL,
    CEP_TOMADOR             VARCHAR(10) NULL,
    CIDADE_TOMADOR          VARCHAR(100) NULL,
    EMAIL_TOMADOR           VARCHAR(150) NULL,
    TEL_TOMADOR             VARCHAR(30) NULL,
    CNPJ_PRESTADOR          VARCHAR(20) NULL,
    INSC_MUN_PRESTADOR      VARCHAR(30) NULL,
    END_PRESTADOR           VARCHAR(150) NULL,
    NR_PRESTADOR            VARCHAR(20) NULL,
    CPL_PRESTADOR           VARCHAR(100) NULL,
    BAIRRO_PRESTADOR        VARCHAR(100) NULL,
    UF_PRESTADOR            VARCHAR(2) NULL,
    CEP_PRESTADOR           VARCHAR(10) NULL,
    CD_PAIS_PRESTADOR       VARCHAR(10) NULL,
    DDD_PRESTADOR           VARCHAR(5) NULL,
    TEL_PRESTADOR           VARCHAR(30) NULL,
    RZ_PRESTADOR            VARCHAR(150) NULL,
    EMAIL_PRESTADOR         VARCHAR(150) NULL,
    CIDADE_PRESTADOR        VARCHAR(100) NULL,
    GUIDSEND                VARCHAR(36) NULL
);
GO
IF NOT EXISTS (SELECT 1 FROM sys.indexes WHERE name = N'IX_EST_RPS_FILIAL_STATUS' AND object_id = OBJECT_ID(N'dbo.EST_RPS'))
    CREATE INDEX IX_EST_RPS_FILIAL_STATUS ON dbo.EST_RPS (CD_FILIAL, STATUS);
IF NOT EXISTS (SELECT 1 FROM sys.indexes WHERE name = N'IX_EST_RPS_DT_EMIS' AND object_id = OBJECT_ID(N'dbo.EST_RPS'))
    CREATE INDEX IX_EST_RPS_DT_EMIS ON dbo.EST_RPS (DT_EMIS);
IF NOT EXISTS (SELECT 1 FROM sys.indexes WHERE name = N'IX_EST_RPS_NUM_RPS' AND object_id = OBJECT_ID(N'dbo.EST_RPS'))
    CREATE INDEX IX_EST_RPS_NUM_RPS ON dbo.EST_RPS (NUM_RPS);
GO

-- Service lines. ID repeats the RPS's ID on every line, so it is not a key.
IF OBJECT_ID(N'dbo.EST_RPS_IT', N'U') IS NULL
CREATE TABLE dbo.EST_RPS_IT (
    ID                 INT NULL,
    RPS_ID             INT NULL,
    CD_EMP             INT NULL,
    CD_FILIAL          INT NULL,
    CD_CNAE            VARCHAR(50) NULL,
    CD_TRIB_MUNICIPIO  VARCHAR(50) NULL,
    DESC_SERVICO       VARCHAR(2000) NULL,
    VLR_ISS_RETIDO     FLOAT NULL,
    ITEM_LISTA_SERVICO VARCHAR(10) NULL,
    CD_MUN_INCIDENCIA  INT NULL,
    QTD_SERV           FLOAT NULL,
    SERIE_PRESTACAO    INT NULL,
    SERV_TRIBUTAVEL    INT NULL,
    TP_RECOLHIMENTO    INT NULL,
    VLR_DESCONTO       FLOAT NULL,
    VLR_TOTAL          FLOAT NULL,
    VLR_UNITARIO       FLOAT NULL,
    CD_PROD            INT NULL
);
GO
IF NOT EXISTS (SELECT 1 FROM sys.indexes WHERE name = N'IX_EST_RPS_IT_RPS' AND object_id = OBJECT_ID(N'dbo.EST_RPS_IT'))
    CREATE INDEX IX_EST_RPS_IT_RPS ON dbo.EST_RPS_IT (RPS_ID, CD_FILIAL);
IF NOT EXISTS (SELECT 1 FROM sys.indexes WHERE name = N'IX_EST_RPS_IT_ID' AND object_id = OBJECT_ID(N'dbo.EST_RPS_IT'))
    CREATE INDEX IX_EST_RPS_IT_ID ON dbo.EST_RPS_IT (ID, CD_FILIAL);
GO

-- At most one row per RPS (the service checks before inserting).
IF OBJECT_ID(N'dbo.EST_RPS_NFSE_VALID', N'U') IS NULL
CREATE TABLE dbo.EST_RPS_NFSE_VALID (
    CD_EMP             INT NULL,
    CD_FILIAL          INT NULL,
    RPS_ID             INT NULL,
    INDENTIFICACAO     VARCHAR(100) NULL,
    NUMERO_NFSE        VARCHAR(50) NULL,
    SERIE_NFSE         VARCHAR(20) NULL,
    RPS_SUBSTITUIDO    VARCHAR(50) NULL,
    CODIGO_VERIFICACAO VARCHAR(100) NULL,
    CHAVE_ACESSO       VARCHAR(100) NULL,
    STATUS             INT NULL
);
GO
IF NOT EXISTS (SELECT 1 FROM sys.indexes WHERE name = N'IX_EST_RPS_NFSE_VALID_RPS' AND object_id = OBJECT_ID(N'dbo.EST_RPS_NFSE_VALID'))
    CREATE INDEX IX_EST_RPS_NFSE_VALID_RPS ON dbo.EST_RPS_NFSE_VALID (RPS_ID, CD_EMP, CD_FILIAL);
GO

-- ID is assigned by the database; the highest ID of an RPS is its newest message.
IF OBJECT_ID(N'dbo.EST_RPS_NFSE_ERRO', N'U') IS NULL
CREATE TABLE dbo.EST_RPS_NFSE_ERRO (
    ID        INT IDENTITY(1, 1) NOT NULL PRIMARY KEY,
    CD_EMP    INT NULL,
    CD_FILIAL INT NULL,
    RPS_ID    INT NULL,
    MSG_ERRO  VARCHAR(4000) NULL,
    RPS_ERRO  VARCHAR(4000) NULL
);
GO
IF NOT EXISTS (SELECT 1 FROM sys.indexes WHERE name = N'IX_EST_RPS_NFSE_ERRO_RPS' AND object_id = OBJECT_ID(N'dbo.EST_RPS_NFSE_ERRO'))
    CREATE INDEX IX_EST_RPS_NFSE_ERRO_RPS ON dbo.EST_RPS_NFSE_ERRO (RPS_ID);
GO

-- At most one row per RPS (the service checks before inserting).
IF OBJECT_ID(N'dbo.EST_RPS_NFSE_ARQ_DANFE', N'U') IS NULL
CREATE TABLE dbo.EST_RPS_NFSE_ARQ_DANFE (
    CD_EMP        INT NULL,
    CD_FILIAL     INT NULL,
    RPS_ID        INT NULL,
    ARQUIVO_DANFE VARBINARY(MAX) NULL,
    DT_CAD        DATETIME NULL
);
GO
IF NOT EXISTS (SELECT 1 FROM sys.indexes WHERE name = N'IX_EST_RPS_NFSE_ARQ_DANFE_RPS' AND object_id = OBJECT_ID(N'dbo.EST_RPS_NFSE_ARQ_DANFE'))
    CREATE INDEX IX_EST_RPS_NFSE_ARQ_DANFE_RPS ON dbo.EST_RPS_NFSE_ARQ_DANFE (RPS_ID, CD_EMP, CD_FILIAL);
GO

-- Lot numbers are counted per branch, so LOTE_ID alone is not unique across branches.
IF OBJECT_ID(N'dbo.EST_RPS_LOTE', N'U') IS NULL
CREATE TABLE dbo.EST_RPS_LOTE (
    CD_EMP         INT NULL,
    CD_FILIAL      INT NULL,
    RPS_ID         INT NULL,
    LOTE_ID        INT NULL,
    XML_ENVIO      VARBINARY(MAX) NULL,
    XML_RETORNO    VARBINARY(MAX) NULL,
    NR_PROTOCOLO   VARCHAR(100) NULL,
    COD_RETORNO    VARCHAR(20) NULL,
    MSG_RETORNO    VARCHAR(4000) NULL,
    DT_RECEBIMENTO DATETIME NULL
);
GO
IF NOT EXISTS (SELECT 1 FROM sys.indexes WHERE name = N'IX_EST_RPS_LOTE_LOTE' AND object_id = OBJECT_ID(N'dbo.EST_RPS_LOTE'))
    CREATE INDEX IX_EST_RPS_LOTE_LOTE ON dbo.EST_RPS_LOTE (LOTE_ID, CD_EMP, CD_FILIAL);
IF NOT EXISTS (SELECT 1 FROM sys.indexes WHERE name = N'IX_EST_RPS_LOTE_RPS' AND object_id = OBJECT_ID(N'dbo.EST_RPS_LOTE'))
    CREATE INDEX IX_EST_RPS_LOTE_RPS ON dbo.EST_RPS_LOTE (RPS_ID, CD_EMP, CD_FILIAL);
GO

-- ---------------------------------------------------------------------------------------------
-- Configuration tables
-- ---------------------------------------------------------------------------------------------

-- Key/value RPS parameters. Not unique: the host may repeat rows of the global (RPS_*) keys.
IF OBJECT_ID(N'dbo.EST_RPS_CONFIG', N'U') IS NULL
CREATE TABLE dbo.EST_RPS_CONFIG (
    CD_FILIAL INT NULL,
    PARAM     VARCHAR(50) NULL,
    VALOR     VARCHAR(255) NULL
);
GO
IF NOT EXISTS (SELECT 1 FROM sys.indexes WHERE name = N'IX_EST_RPS_CONFIG_PARAM' AND object_id = OBJECT_ID(N'dbo.EST_RPS_CONFIG'))
    CREATE INDEX IX_EST_RPS_CONFIG_PARAM ON dbo.EST_RPS_CONFIG (PARAM, CD_FILIAL);
GO

-- Key/value branch parameters (never written by the service).
IF OBJECT_ID(N'dbo.PRC_FILIAL_CONFIG', N'U') IS NULL
CREATE TABLE dbo.PRC_FILIAL_CONFIG (
    CD_EMP    INT NULL,
    CD_FILIAL INT NULL,
    CD_CHAVE  VARCHAR(100) NULL,
    VALOR     VARCHAR(1000) NULL
);
GO
IF NOT EXISTS (SELECT 1 FROM sys.indexes WHERE name = N'IX_PRC_FILIAL_CONFIG_CHAVE' AND object_id = OBJECT_ID(N'dbo.PRC_FILIAL_CONFIG'))
    CREATE INDEX IX_PRC_FILIAL_CONFIG_CHAVE ON dbo.PRC_FILIAL_CONFIG (CD_FILIAL, CD_CHAVE);
GO

-- Digital certificate of a branch.
IF OBJECT_ID(N'dbo.EST_NF_NFE_LICENCAS', N'U') IS NULL
CREATE TABLE dbo.EST_NF_NFE_LICENCAS (
    CD_FILIAL       INT NULL,
    ARQ_CERTIFICADO VARCHAR(MAX) NULL,
    PIN_CERT        VARCHAR(30) NULL
);
GO
IF NOT EXISTS (SELECT 1 FROM sys.indexes WHERE name = N'IX_EST_NF_NFE_LICENCAS_FILIAL' AND object_id = OBJECT_ID(N'dbo.EST_NF_NFE_LICENCAS'))
    CREATE INDEX IX_EST_NF_NFE_LICENCAS_FILIAL ON dbo.EST_NF_NFE_LICENCAS (CD_FILIAL);
GO

-- ---------------------------------------------------------------------------------------------
-- Host master and sales tables (read by the service; PRC_FILIAL partly written by the
-- configuration screen)
-- ---------------------------------------------------------------------------------------------

-- END_FILILAL is the host's own spelling of the column.
IF OBJECT_ID(N'dbo.PRC_FILIAL', N'U') IS NULL
CREATE TABLE dbo.PRC_FILIAL (
    CD_EMP            INT NOT NULL,
    CD_FILIAL         INT NOT NULL,
    CGC               VARCHAR(30) NULL,
    INSC_MUNI         VARCHAR(50) NULL,
    RZ_FILIAL         VARCHAR(150) NULL,
    NM_FANT           VARCHAR(150) NULL,
    END_FILILAL       VARCHAR(150) NULL,
    COMPLEMENTO       VARCHAR(100) NULL,
    BAIRRO            VARCHAR(100) NULL,
    CEP               VARCHAR(10) NULL,
    TEL               VARCHAR(30) NULL,
    EMAIL             VARCHAR(150) NULL,
    CD_CID            INT NULL,
    CNAE              VARCHAR(50) NULL,
    PERC_ISS          FLOAT NULL,
    PERC_IR           FLOAT NULL,
    REGIME_TRIBUTARIO INT NULL,
    CONSTRAINT PK_PRC_FILIAL PRIMARY KEY (CD_EMP, CD_FILIAL)
);
GO

IF OBJECT_ID(N'dbo.GLB_CID', N'U') IS NULL
CREATE TABLE dbo.GLB_CID (
    CD_CID            INT NOT NULL PRIMARY KEY,
    DS_CID            VARCHAR(250) NULL,
    UF                VARCHAR(2) NULL,
    CD_MUNICIPIO_IBGE VARCHAR(10) NULL,
    CD_UF_IBGE        INT NULL,
    CD_IBGE           INT NULL
);
GO

IF OBJECT_ID(N'dbo.GLB_CID_GLB_MUNICIPIO', N'U') IS NULL
CREATE TABLE dbo.GLB_CID_GLB_MUNICIPIO (
    CD_CID       INT NOT NULL,
    CD_MUNICIPIO INT NOT NULL,
    CONSTRAINT PK_GLB_CID_GLB_MUNICIPIO PRIMARY KEY (CD_CID, CD_MUNICIPIO)
);
GO

-- COD_MUNICIPIO_SINTEGRA holds the 7-digit IBGE code of the municipality.
IF OBJECT_ID(N'dbo.GLB_MUNICIPIO', N'U') IS NULL
CREATE TABLE dbo.GLB_MUNICIPIO (
    CD_MUNICIPIO           INT NOT NULL PRIMARY KEY,
    COD_MUNICIPIO_SINTEGRA VARCHAR(10) NULL
);
GO

IF OBJECT_ID(N'dbo.EST_PROD', N'U') IS NULL
CREATE TABLE dbo.EST_PROD (
    CD_EMP  INT NOT NULL,
    CD_PROD INT NOT NULL,
    DS_PROD VARCHAR(150) NULL,
    NR_SERV VARCHAR(10) NULL,
    CONSTRAINT PK_EST_PROD PRIMARY KEY (CD_EMP, CD_PROD)
);
GO

IF OBJECT_ID(N'dbo.RC_CLI', N'U') IS NULL
CREATE TABLE dbo.RC_CLI (
    CD_EMP      INT NOT NULL,
    CD_CLI      INT NOT NULL,
    RZ_CLI      VARCHAR(150) NULL,
    CGC_CPF     VARCHAR(20) NULL,
    END_CLI     VARCHAR(150) NULL,
    NUMERO      VARCHAR(20) NULL,
    COMPLEMENTO VARCHAR(100) NULL,
    BAIRRO      VARCHAR(100) NULL,
    CEP         VARCHAR(10) NULL,
    TEL         VARCHAR(30) NULL,
    EMAIL       VARCHAR(150) NULL,
    CD_CID      INT NULL,
    CONSTRAINT PK_RC_CLI PRIMARY KEY (CD_EMP, CD_CLI)
);
GO

-- Non-fiscal POS coupons; type 7 marks a service sale that is to become an RPS.
IF OBJECT_ID(N'dbo.PDV_CUPOM_NAO_FISCAL', N'U') IS NULL
CREATE TABLE dbo.PDV_CUPOM_NAO_FISCAL (
    CD_EMP              INT NOT NULL,
    CD_FILIAL           INT NOT NULL,
    CD_CX               INT NOT NULL,
    CD_CTR              INT NOT NULL,
    TP_CUPOM_NAO_FISCAL INT NULL,
    DT_CUPOM            DATETIME NULL,
    CD_CLI              INT NULL,
    CD_USU              INT NULL,
    VLR_TOT_CUPOM       FLOAT NULL,
    CONSTRAINT PK_PDV_CUPOM_NAO_FISCAL PRIMARY KEY (CD_EMP, CD_FILIAL, CD_CX, CD_CTR)
);
GO

-- Service lines of a coupon (several per coupon, so the coupon key is not unique here).
IF OBJECT_ID(N'dbo.PDV_CUPOM_NAO_FISCAL_EST_RPS_IT', N'U') IS NULL
CREATE TABLE dbo.PDV_CUPOM_NAO_FISCAL_EST_RPS_IT (
    CD_EMP       INT NOT NULL,
    CD_FILIAL    INT NOT NULL,
    CD_CX        INT NOT NULL,
    CD_CTR       INT NOT NULL,
    CD_PROD      INT NULL,
    QT_IT        FLOAT NULL,
    VLR_UNITARIO FLOAT NULL,
    VLR_DESCONTO FLOAT NULL,
    VLR_TOTAL    FLOAT NULL
);
GO
IF NOT EXISTS (SELECT 1 FROM sys.indexes WHERE name = N'IX_PDV_CUPOM_NAO_FISCAL_EST_RPS_IT_CUPOM' AND object_id = OBJECT_ID(N'dbo.PDV_CUPOM_NAO_FISCAL_EST_RPS_IT'))
    CREATE INDEX IX_PDV_CUPOM_NAO_FISCAL_EST_RPS_IT_CUPOM
        ON dbo.PDV_CUPOM_NAO_FISCAL_EST_RPS_IT (CD_EMP, CD_FILIAL, CD_CX, CD_CTR);
GO

-- Link from a coupon to the RPS made from it (written by the service).
IF OBJECT_ID(N'dbo.PDV_CUPOM_NAO_FISCAL_EST_RPS', N'U') IS NULL
CREATE TABLE dbo.PDV_CUPOM_NAO_FISCAL_EST_RPS (
    CD_EMP     INT NULL,
    CD_FILIAL  INT NULL,
    CD_CX      INT NULL,
    CD_CTR     INT NULL,
    RPS_GERADO INT NULL,
    RPS_ID     INT NULL
);
GO
IF NOT EXISTS (SELECT 1 FROM sys.indexes WHERE name = N'IX_PDV_CUPOM_NAO_FISCAL_EST_RPS_CUPOM' AND object_id = OBJECT_ID(N'dbo.PDV_CUPOM_NAO_FISCAL_EST_RPS'))
    CREATE INDEX IX_PDV_CUPOM_NAO_FISCAL_EST_RPS_CUPOM
        ON dbo.PDV_CUPOM_NAO_FISCAL_EST_RPS (CD_EMP, CD_FILIAL, CD_CX, CD_CTR);
IF NOT EXISTS (SELECT 1 FROM sys.indexes WHERE name = N'IX_PDV_CUPOM_NAO_FISCAL_EST_RPS_GERADO' AND object_id = OBJECT_ID(N'dbo.PDV_CUPOM_NAO_FISCAL_EST_RPS'))
    CREATE INDEX IX_PDV_CUPOM_NAO_FISCAL_EST_RPS_GERADO
        ON dbo.PDV_CUPOM_NAO_FISCAL_EST_RPS (RPS_GERADO);
GO

-- ---------------------------------------------------------------------------------------------
-- Stand-in for the host's tax function
-- ---------------------------------------------------------------------------------------------

-- PIS and COFINS rates (percent) of each product. A product without a row is taxed at 0.
IF OBJECT_ID(N'dbo.EST_PROD_TRIB_PERC', N'U') IS NULL
CREATE TABLE dbo.EST_PROD_TRIB_PERC (
    CD_EMP      INT NOT NULL,
    CD_PROD     INT NOT NULL,
    PERC_PIS    FLOAT NOT NULL DEFAULT 0,
    PERC_COFINS FLOAT NOT NULL DEFAULT 0,
    CONSTRAINT PK_EST_PROD_TRIB_PERC PRIMARY KEY (CD_EMP, CD_PROD)
);
GO

-- Taxes of one product line, called once per coupon line with 16 arguments:
-- company, branch, 0, 0, product, 0, 0, 0, quantity, unit price, discount, 0, 0, 0, 0, 0.
-- Always returns exactly one row. Line total = quantity x unit price - discount;
-- VLR_PIS and VLR_COFINS = line total x rate / 100, unrounded. The placeholder arguments stand
-- for inputs of the host's real function that the service always passes as 0.
CREATE OR ALTER FUNCTION dbo.UFD_EST_PROD_TRIB (
    @CD_EMP    INT,
    @CD_FILIAL INT,
    @P3        INT,
    @P4        INT,
    @CD_PROD   INT,
    @P6        INT,
    @P7        INT,
    @P8        INT,
    @QTDE      FLOAT,
    @VLR_UNIT  FLOAT,
    @VLR_DESC  FLOAT,
    @P12       FLOAT,
    @P13       FLOAT,
    @P14       FLOAT,
    @P15       FLOAT,
    @P16       FLOAT
)
RETURNS TABLE
AS
RETURN
    SELECT
        CAST(NULL AS VARCHAR(10))                           AS NR_NCM,
        CAST(NULL AS VARCHAR(20))                           AS CD_CLASS_FISC,
        CAST(NULL AS INT)                                   AS CD_TRIB,
        CAST(NULL AS VARCHAR(3))                            AS CD_TRIB_FC,
        CAST(0 AS INT)                                      AS ISENTO,
        CAST(NULL AS INT)                                   AS CD_NT_OP_FC,
        CAST(NULL AS VARCHAR(3))                            AS CST_PIS,
        CAST(COALESCE(R.PERC_PIS, 0) AS FLOAT)              AS PERC_PIS,
        CAST(NULL AS VARCHAR(3))                            AS CST_COFINS,
        CAST(COALESCE(R.PERC_COFINS, 0) AS FLOAT)           AS PERC_COFINS,
        CAST(L.TOTAL AS FLOAT)                              AS VLR_BASE_COFINS,
        CAST(NULL AS VARCHAR(10))                           AS PROD_LISTA_PROD,
        CAST(NULL AS VARCHAR(3))                            AS NT_OP_CST,
        CAST(NULL AS INT)                                   AS CST_TP_TRIB_PIS,
        CAST(NULL AS INT)                                   AS CST_TP_TRIB_COFINS,
        CAST(NULL AS VARCHAR(10))                           AS TP_LISTA,
        CAST(L.TOTAL * COALESCE(R.PERC_PIS, 0) / 100 AS FLOAT)    AS VLR_PIS,
        CAST(L.TOTAL * COALESCE(R.PERC_COFINS, 0) / 100 AS FLOAT) AS VLR_COFINS
    FROM (SELECT COALESCE(@QTDE, 0) * COALESCE(@VLR_UNIT, 0) - COALESCE(@VLR_DESC, 0) AS TOTAL) AS L
    LEFT JOIN dbo.EST_PROD_TRIB_PERC AS R
        ON R.CD_EMP = @CD_EMP AND R.CD_PROD = @CD_PROD;
GO
